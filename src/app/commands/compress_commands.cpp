#include "compress_commands.h"

#include <QMessageBox>

#include "commands/file_commands.h"
#include "controller/background_jobs.h"
#include "controller/operations/compress_operations.h"
#include "core/brand.h"
#include "core/errors.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/shrink_dialog.h"
#include "main_window.h"

namespace velumo::app {

void CompressCommands::compress() {
    if (!require_doc())
        return;
    const auto level = ask_shrink(parent());
    if (!level)
        return;
    const auto outcome = controller().jobs().run("PDF küçültülüyor…", shrink_job(controller(), *level));
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
    const auto result = outcome.result.value<ShrinkResult>();
    if (!result.size_error.isEmpty()) {
        QMessageBox::warning(parent(), brand::APP_NAME, "Boyut ölçülemedi.\n\n" + result.size_error);
        return;
    }
    if (!controller().replace_document("PDF küçültüldü", result.document))
        return;
    // The removed data gets a line of its own in the question; the status bar has one line.
    status(result.removed.isEmpty() ? result.summary : result.summary + " " + result.removed, 8000);
    const QString told = result.removed.isEmpty() ? result.summary : result.summary + "\n" + result.removed;
    if (confirm(parent(), told + "\n\nŞimdi kaydedilsin mi?"))
        window().files->save();
}

}  // namespace velumo::app
