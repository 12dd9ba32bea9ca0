/*
 * Changes a document's password protection and its information fields. Setting and clearing a
 * password both demand owner rights first, falling back to unlock_owner, and then ask before
 * breaking signatures. They record the new protection and mark the document unsaved, and the
 * change reaches the file at the next save. Metadata goes through run_op as an ordinary operation
 * instead.
 */
#include "protection_commands.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "controller/operations/protection_operations.h"
#include "core/brand.h"
#include "dialogs/document_dialogs.h"
#include "dialogs/input_dialogs.h"

namespace velumo::app {

namespace {
const char* const kOwnerForPassword = "Parolayı değiştirmek için belgenin sahip parolası gerekir.";
}

bool ProtectionCommands::unlock_owner(const QString& why) {
    bool ok = false;
    const QString typed = QInputDialog::getText(parent(), "Sahip parolası",
                                                why + "\n\nSahip parolası:", QLineEdit::Password, QString(), &ok);
    // ok tells a cancelled prompt from an empty password that was confirmed; the latter still goes
    // to grant_owner.
    if (!ok)
        return false;
    if (!grant_owner(controller(), typed)) {
        QMessageBox::warning(parent(), brand::APP_NAME, "Sahip parolası yanlış.");
        return false;
    }
    emit chrome_stale();
    status("Sahip parolası kabul edildi", 4000);
    return true;
}

void ProtectionCommands::set_password() {
    if (!require_doc())
        return;
    // The prompt appears just when owner rights are lacking, and a refusal or wrong password ends
    // the command before any settings are asked for.
    if (!owner_rights(controller()).owner && !unlock_owner(kOwnerForPassword))
        return;
    const auto settings = ask_password_settings(parent());
    if (!settings || !confirm_breaking_signatures())
        return;
    if (!set_protection(controller(), *settings))
        return;
    // Must come before the save question: if the user declines, the unsaved mark is what shows
    // that the password is still pending.
    show_unsaved();
    status("Parola kaydedilince uygulanır.", 4000);
    if (confirm(parent(), "Belge şimdi kaydedilsin mi?"))
        emit save_wanted();
}

void ProtectionCommands::clear_password() {
    if (!require_doc())
        return;
    if (!owner_rights(controller()).owner && !unlock_owner(kOwnerForPassword))
        return;
    // The signature question is asked for a protected document alone; clear_protection runs last
    // and returns false when there is no change to announce.
    if ((is_protected(controller()) && !confirm_breaking_signatures()) || !clear_protection(controller()))
        return;
    show_unsaved();
    status("Parola bir sonraki kayıtta kalkar.", 4000);
}

void ProtectionCommands::edit_metadata() {
    if (!require_doc())
        return;
    const auto fields = ask_metadata(parent(), metadata_record(controller()));
    if (!fields)
        return;
    run_op("Belge bilgisi güncellendi", write_metadata(*fields));
}

void ProtectionCommands::show_unsaved() {
    emit chrome_stale();
    emit tabs_stale();
}

}  // namespace velumo::app
