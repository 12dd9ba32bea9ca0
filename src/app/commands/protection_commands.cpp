#include "protection_commands.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "commands/file_commands.h"
#include "core/brand.h"
#include "commands/tab_commands.h"
#include "controller/operations/protection_operations.h"
#include "dialogs/document_dialogs.h"
#include "dialogs/input_dialogs.h"
#include "main_window.h"

namespace velumo::app {

namespace {
const char* const kOwnerForPassword = "Parolayı değiştirmek için belgenin sahip parolası gerekir.";
}

bool ProtectionCommands::unlock_owner(const QString& why) {
    bool ok = false;
    const QString typed = QInputDialog::getText(parent(), "Sahip parolası", why + "\n\nSahip parolası:", QLineEdit::Password,
                                                QString(), &ok);
    if (!ok)
        return false;
    if (!grant_owner(controller(), typed)) {
        QMessageBox::warning(parent(), brand::APP_NAME, "Sahip parolası yanlış.");
        return false;
    }
    window().update_chrome();
    status("Sahip parolası kabul edildi", 4000);
    return true;
}

void ProtectionCommands::set_password() {
    if (!require_doc())
        return;
    if (!owner_rights(controller()).owner && !unlock_owner(kOwnerForPassword))
        return;
    const auto settings = ask_password_settings(parent());
    if (!settings)
        return;
    set_protection(controller(), *settings);
    show_unsaved();
    status("Parola kaydedilince uygulanır.", 4000);
    if (confirm(parent(), "Belge şimdi kaydedilsin mi?"))
        window().files->save();
}

void ProtectionCommands::clear_password() {
    if (!require_doc())
        return;
    if (!owner_rights(controller()).owner && !unlock_owner(kOwnerForPassword))
        return;
    clear_protection(controller());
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
    window().update_chrome();
    window().tabs->_sync_doc_tabs();
}

}  // namespace velumo::app
