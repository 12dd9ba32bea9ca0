#include "background_task.h"

#include <QMetaObject>

#include <exception>

#include "core/errors.h"

namespace velumo::services {

BackgroundTask::BackgroundTask(Job job, QObject* parent) : QObject(parent) {
    // Results travel as queued calls to this object: dropped by Qt if it is gone by then, and it
    // cannot be, since the destructor waits for the thread.
    thread_ = std::jthread([this, job = std::move(job)](std::stop_token stop) {
        Control control{stop, [this](std::int64_t done, std::int64_t total) {
                            QMetaObject::invokeMethod(
                                this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
                        }};
        try {
            QVariant result = job(control);
            QMetaObject::invokeMethod(
                this, [this, result] { emit succeeded(result); }, Qt::QueuedConnection);
        } catch (const Cancelled&) {
            QMetaObject::invokeMethod(
                this, [this] { emit cancelled(); }, Qt::QueuedConnection);
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(
                this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
        } catch (...) {
            QMetaObject::invokeMethod(
                this, [this] { emit failed(QStringLiteral("İşlem tamamlanamadı.")); }, Qt::QueuedConnection);
        }
    });
}

BackgroundTask::~BackgroundTask() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundTask::cancel() { thread_.request_stop(); }

}  // namespace velumo::services
