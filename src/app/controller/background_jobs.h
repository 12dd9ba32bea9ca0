#pragma once
// Long work off the window's thread, one job at a time. The job runs on a FunctionThread with a
// MuPDF context of its own (made here, on the window's thread) and receives what it needs as
// bytes, never a document; meanwhile a window-modal progress dialog shows its label (after half a
// second, or at once) and the event loop keeps running, so the window repaints and timers fire
// while its commands wait. Once shown, the dialog cannot be dismissed (no cancel button, no
// Escape, no closing) until the job has ended. run() returns once the job has ended, so callers
// keep their plain flow.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace velumo::app {

class FunctionThread;

class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    // Runs on the worker with its MuPDF context current; reports (value, total) to the dialog.
    using Job = std::function<QVariant(const std::function<void(int, int)>& report)>;

    struct Outcome {
        bool ok = false;
        QVariant result;  // what the job returned
        QString error;    // the message of what stopped it
    };

    // Runs on the window's thread as soon as the outcome arrives, before run() returns and before
    // anyone waiting for the job goes on: what the job's success changes is in place by then.
    using Finish = std::function<void(const Outcome&)>;

    // When the progress dialog shows: after half a second (a quick job shows none), or at once,
    // which blocks the window from the start (a job whose result goes to the current tab).
    enum class Show { Delayed, AtOnce };

    explicit BackgroundJobs(QWidget* window) : window_(window) {}
    ~BackgroundJobs() override;

    // Waits for a job still running, then runs this one. Closing the window waits for the job to
    // end, unless `closing_refusal` is given: then closing is refused with that message.
    Outcome run(const QString& label, Job job, const Finish& finish = {}, const QString& closing_refusal = {},
                Show show = Show::Delayed);
    bool busy() const;
    // The running job's refusal to let the window close, if it has one.
    std::optional<QString> closing_refusal() const;
    // Returns once no job runs (the event loop runs meanwhile).
    void wait();

    // For tests: runs on the worker before each job, so that a test can hold a job and act on the
    // window while it runs.
    void hold_each_job(std::function<void()> hold) { hold_ = std::move(hold); }

private:
    QWidget* window_;
    std::function<void()> hold_;
    QPointer<FunctionThread> worker_;
    QString closing_refusal_;
};

}  // namespace velumo::app
