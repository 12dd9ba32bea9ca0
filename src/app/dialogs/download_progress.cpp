/*
 * Lets the caller fetch an address as if by a plain blocking call, while a nested event loop keeps
 * the window alive. The task's three closing signals each record how it ended, with a path or a
 * message, and leave the loop. That ending then becomes a return value, an exception or an empty
 * result. The cancel button only asks the task to stop; the function goes on when the task reports
 * its end.
 */
#include "download_progress.h"

#include <QEventLoop>
#include <QProgressDialog>

#include "core/brand.h"
#include "core/errors.h"
#include "services/background_task.h"
#include "services/download.h"
#include "services/file_path.h"

namespace velumo::app {

std::optional<QString> fetch_to_stage(QWidget* parent, const QString& address) {
    QProgressDialog progress("İndiriliyor…", "Vazgeç", 0, 0, parent);
    progress.setWindowTitle(brand::APP_NAME);
    // Keeps the user from working in the parent window while the nested loop goes on handling
    // events.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // With these two on, reaching the maximum would reset and hide the dialog before the task has
    // reported its end.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);  // starts the half second after which the dialog appears

    enum class End { running, staged, failed, cancelled } end = End::running;
    QString outcome;  // the staged path, or the failure's message
    QEventLoop loop;
    services::BackgroundTask task([address](const services::BackgroundTask::Control& control) {
        services::DownloadOptions options;
        options.stop = control.stop;
        options.progress = control.progress;
        return QVariant(services::to_qstring(services::download_to_stage(address, options)));
    });
    auto finish = [&](End how, const QString& text) {
        end = how;
        outcome = text;
        loop.quit();
    };
    QObject::connect(&task, &services::BackgroundTask::succeeded, &loop,
                     [&](const QVariant& path) { finish(End::staged, path.toString()); });
    QObject::connect(&task, &services::BackgroundTask::failed, &loop,
                     [&](const QString& message) { finish(End::failed, message); });
    QObject::connect(&task, &services::BackgroundTask::cancelled, &loop, [&] { finish(End::cancelled, {}); });
    QObject::connect(&task, &services::BackgroundTask::progress, &progress, [&progress](qint64 done, qint64 total) {
        if (total <= 0)
            return;  // size unknown: the dialog stays a busy indicator
        // Byte counts are 64-bit but the dialog takes int, so progress is shown in thousandths:
        // 3,000,000 of 12,000,000 bytes gives 250. Capping `done` at `total` keeps the value
        // within 1000 if more arrives than was announced.
        progress.setMaximum(1000);
        progress.setValue(static_cast<int>(std::min<qint64>(done, total) * 1000 / total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &task, &services::BackgroundTask::cancel);
    loop.exec();

    switch (end) {
    case End::staged:
        return outcome;
    case End::failed:
        throw Failure(outcome.toStdString());
    case End::cancelled:
    // Still `running` here means the loop was left before an ending was recorded; it is treated
    // like a cancel.
    case End::running:
        break;
    }
    return std::nullopt;
}

}  // namespace velumo::app
