#pragma once
// Long work off the window's thread, one job at a time. The job runs on a FunctionThread with a
// MuPDF context of its own (made here, on the window's thread) and receives what it needs as
// bytes, never a document; meanwhile a window-modal progress dialog shows its label (after half a
// second, or at once) and the event loop keeps running, so the window repaints and timers fire
// while its commands wait. Once shown, the dialog cannot be dismissed (no cancel button, no
// Escape, no closing) until the job has ended. run() returns once the job has ended, so callers
// keep their plain flow.
//
// A job works on a copy taken when it started, so the document must not change until its result
// has been applied (a save marks the tab saved; a shrink puts its document in place). The jobs are
// therefore busy from a job's start until its completion (`finish`) has returned, whichever event
// loop the result arrives in; the controller refuses edits meanwhile.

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

    // The job's completion: runs on the window's thread as soon as the outcome arrives, before
    // run() returns and before anyone waiting for the job goes on. It applies the result (to the
    // tab that started the job, found by its id): its changes are the ones let through while it
    // runs. It reports its own failures and throws nothing; it starts no job.
    using Finish = std::function<void(const Outcome&)>;

    // When the progress dialog shows: after half a second (a quick job shows none), or at once,
    // which blocks the window from the start.
    enum class Show { Delayed, AtOnce };

    explicit BackgroundJobs(QWidget* window) : window_(window) {}
    ~BackgroundJobs() override;

    // Waits until every job's result has arrived, then runs this one. Closing the window waits
    // for the job to end, unless `closing_refusal` is given: then closing is refused with that
    // message.
    Outcome run(const QString& label, Job job, const Finish& finish = {}, const QString& closing_refusal = {},
                Show show = Show::Delayed);
    // True from a job's start until its completion has returned.
    bool busy() const { return started_ > 0; }
    // True when the document may change now: no job is busy, or the only busy ones are applying
    // their results.
    bool accepts_changes() const { return started_ == finishing_; }
    // The running job's refusal to let the window close, if it has one.
    std::optional<QString> closing_refusal() const;
    // Returns once the document may change (the event loop runs meanwhile).
    void wait();
    // For tests: `hold` runs on the worker before every job from now on, so that a test can keep
    // a job on a latch of its own and act while the job is known to run.
    void hold_workers_with(std::function<void()> hold) { hold_ = std::move(hold); }

signals:
    // accepts_changes() has become true.
    void settled();

private:
    class Busy;
    class Finishing;

    QWidget* window_;
    QPointer<FunctionThread> worker_;
    QString closing_refusal_;
    std::function<void()> hold_;
    int started_ = 0;    // jobs started whose completion has not returned
    int finishing_ = 0;  // of those, the ones whose completion runs now
};

}  // namespace velumo::app
