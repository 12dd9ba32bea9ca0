#include "protection_commands.h"

#include "commands/file_commands.h"
#include "commands/tab_commands.h"
#include "controller/operations/protection_operations.h"
#include "dialogs/document_dialogs.h"
#include "dialogs/input_dialogs.h"
#include "main_window.h"

namespace velumo::app {

void ProtectionCommands::set_password() {
    if (!require_doc())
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
