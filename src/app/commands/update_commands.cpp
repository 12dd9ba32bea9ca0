/*
 * Runs one update check at a time as a background task and tells the user its result.
 * check_updates starts the task, which fills a shared result; when it ends, the task is released,
 * the status line cleared and the result passed to answer, which stays silent, shows a message or
 * opens the update dialog. quiet_ belongs to the running check and to the requests that join it.
 */
#include "update_commands.h"

#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>

#include <memory>
#include <optional>

#include "core/brand.h"
#include "dialogs/update_dialog.h"
#include "services/background_task.h"
#include "services/update.h"

namespace velumo::app {

namespace {

const QString kChecking = "Güncellemeler denetleniyor…";

}  // namespace

void UpdateCommands::check_updates(bool quiet) {
    if (!quiet)
        status(kChecking, 0);
    if (running_) {
        // One explicit request is enough: true joined by false gives false, and a later quiet
        // request cannot turn it back.
        quiet_ = quiet_ && quiet;
        return;
    }
    quiet_ = quiet;
    const services::UpdateSource source = services::update_source(QSettings());
    // Owned jointly by the worker and the end handlers, so it lives until the last of them is
    // gone.
    auto found = std::make_shared<services::UpdateCheck>();
    running_ = new services::BackgroundTask(
        [source, found](const services::BackgroundTask::Control& control) {
            *found = services::fetch_update(source, std::chrono::seconds(8), control.stop);
            return QVariant();
        },
        this);
    // A failure of the check itself is told as an unreachable service is.
    auto ended = [this, found](bool ok) {
        // The task is still emitting its signal here, so it is deleted later; clearing the pointer
        // at once lets a new check start.
        running_->deleteLater();
        running_.clear();
        // A message that replaced this one in the meantime stays.
        if (status_bar().currentMessage() == kChecking)
            status_bar().clearMessage();
        answer(ok ? *found : services::UpdateCheck{});
    };
    connect(running_, &services::BackgroundTask::succeeded, this, guarded([ended] { ended(true); }));
    connect(running_, &services::BackgroundTask::failed, this, guarded([ended] { ended(false); }));
}

bool UpdateCommands::checking() const { return !running_.isNull(); }

void UpdateCommands::answer(const services::UpdateCheck& check) {
    const std::optional<services::UpdateInfo>& update = check.update;
    if (!update) {
        if (quiet_)
            return;
        if (check.answered)
            QMessageBox::information(parent(), brand::APP_NAME,
                                     QString("%1 güncel (%2).").arg(brand::APP_NAME, brand::VERSION));
        else
            QMessageBox::warning(parent(), brand::APP_NAME, services::UPDATE_UNREACHABLE);
        return;
    }
    QSettings settings;
    if (quiet_ && !services::should_prompt(*update, settings))
        return;
    ask_update(parent(), *update, settings);
}

}  // namespace velumo::app
