#include "background_jobs.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>

#include <algorithm>
#include <memory>
#include <utility>

#include "common/function_thread.h"
#include "mupdf/context.h"

namespace velumo::app {

namespace {

// The job's progress stays up until the job has ended: while it shows, the window takes no input,
// so the result lands on the tab that started the job. Escape (reject) and closing do nothing,
// and reaching the end of the range neither hides nor resets it.
class JobProgress : public QProgressDialog {
public:
    JobProgress(const QString& label, QWidget* window) : QProgressDialog(label, QString(), 0, 0, window) {
        setAutoClose(false);
        setAutoReset(false);
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

// Counts a job as busy from the start of run() until its completion has returned (or run() ends
// without a result).
class BackgroundJobs::Busy {
public:
    explicit Busy(BackgroundJobs& jobs) : jobs_(&jobs) { ++jobs.started_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    ~Busy() { release(); }
    void release() {
        if (BackgroundJobs* jobs = std::exchange(jobs_, nullptr)) {
            --jobs->started_;
            if (jobs->accepts_changes())
                emit jobs->settled();
        }
    }

private:
    BackgroundJobs* jobs_;
};

// While a completion runs, its own changes to the document are let through.
class BackgroundJobs::Finishing {
public:
    explicit Finishing(BackgroundJobs& jobs) : jobs_(jobs) { ++jobs_.finishing_; }
    Finishing(const Finishing&) = delete;
    Finishing& operator=(const Finishing&) = delete;
    ~Finishing() { --jobs_.finishing_; }

private:
    BackgroundJobs& jobs_;
};

BackgroundJobs::~BackgroundJobs() {
    if (worker_)
        worker_->wait();
}

void BackgroundJobs::wait() {
    while (!accepts_changes()) {
        QEventLoop loop;
        connect(this, &BackgroundJobs::settled, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

std::optional<QString> BackgroundJobs::closing_refusal() const {
    return busy() && !closing_refusal_.isEmpty() ? std::optional<QString>(closing_refusal_) : std::nullopt;
}

BackgroundJobs::Outcome BackgroundJobs::run(const QString& label, Job job, const Finish& finish,
                                            const QString& closing_refusal, Show show) {
    wait();
    Busy busy(*this);
    closing_refusal_ = closing_refusal;
    std::shared_ptr<mu::Context> context = mu::Context::current().clone();
    auto thread = std::make_unique<FunctionThread>(
        [context, hold = hold_, job = std::move(job)](const FunctionThread::Reporter& report) {
            context->make_current();
            if (hold)
                hold();
            return job(report);
        });
    // The result may arrive in an event loop further down (a box shown meanwhile, another
    // command's wait): the completion runs there, and only then is the job no longer busy.
    Outcome outcome;
    auto arrived = [&](Outcome result) {
        outcome = std::move(result);
        if (finish) {
            const Finishing finishing(*this);
            finish(outcome);
        }
        busy.release();
    };
    connect(thread.get(), &FunctionThread::succeeded, this, [&](const QVariant& result) {
        arrived({true, result, {}});
    });
    connect(thread.get(), &FunctionThread::failed, this, [&](const QString& error) { arrived({false, {}, error}); });

    JobProgress progress(label, window_);
    progress.setWindowTitle("Velumo Pro");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);  // starts the half second; without it Qt shows the dialog after four
    connect(thread.get(), &FunctionThread::progress, &progress, [&progress](int value, int total) {
        progress.setMaximum(std::max(1, total));
        progress.setValue(value);
    });
    if (show == Show::AtOnce)
        progress.show();

    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker_ = thread.get();
    thread->start();
    loop.exec();
    thread->wait();
    return outcome;
}

}  // namespace velumo::app
