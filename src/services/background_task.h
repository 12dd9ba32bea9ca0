#pragma once
// Runs one blocking service call (a download, the update check) on a thread of its own, so the
// caller's thread, usually the window's, never waits on the network. The outcome comes back as a
// signal in the thread that made the task. Deleting the task asks the job to stop and waits for
// it; jobs given a stop token end within about a second.

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

namespace velumo::services {

class BackgroundTask : public QObject {
    Q_OBJECT
public:
    struct Control {
        std::stop_token stop;
        std::function<void(std::int64_t done, std::int64_t total)> progress;  // callable from the job
    };
    // The job returns its result, or throws: Cancelled when stopped, any other error for failure.
    using Job = std::function<QVariant(const Control&)>;

    // Starts the job at once.
    explicit BackgroundTask(Job job, QObject* parent = nullptr);
    ~BackgroundTask() override;

    void cancel();  // asks the job to stop; `cancelled` follows if it does

signals:
    void succeeded(const QVariant& result);
    void failed(const QString& message);  // the error's text
    void cancelled();
    void progress(qint64 done, qint64 total);

private:
    std::jthread thread_;
};

}  // namespace velumo::services
