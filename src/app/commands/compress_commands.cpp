#include "compress_commands.h"

#include <QMessageBox>

#include "controller/background_jobs.h"
#include "controller/operations/compress_operations.h"
#include "core/brand.h"
#include "core/errors.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/shrink_dialog.h"

namespace velumo::app {

void CompressCommands::compress() {
    if (!require_doc())
        return;
    const auto level = ask_shrink(parent());
    if (!level || !confirm_breaking_signatures())
        return;
    // The shrunk document goes to the tab that asked for it, in the job's completion.
    const TabId tab = controller().tab_id(controller().doc_index());
    ShrinkResult result;
    bool replaced = false;
    const auto outcome = controller().jobs().run(
        "PDF küçültülüyor…", shrink_job(controller(), *level), [&](const BackgroundJobs::Outcome& done) {
            if (!done.ok)
                return;
            result = done.result.value<ShrinkResult>();
            if (result.size_error.isEmpty())
                replaced = controller().replace_document(tab, "PDF küçültüldü", result.document, kFailedLead,
                                                         kEditStatusMs, SignatureEffect::breaks);
        });
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
    if (!result.size_error.isEmpty()) {
        QMessageBox::warning(parent(), brand::APP_NAME, "Boyut ölçülemedi.\n\n" + result.size_error);
        return;
    }
    if (!replaced)
        return;
    // The removed data gets a line of its own in the question; the status bar has one line.
    status(result.removed.isEmpty() ? result.summary : result.summary + " " + result.removed, 8000);
    const QString told = result.removed.isEmpty() ? result.summary : result.summary + "\n" + result.removed;
    if (controller().tab_index(tab) == controller().doc_index() &&
        confirm(parent(), told + "\n\nŞimdi kaydedilsin mi?"))
        emit save_wanted();
}

}  // namespace velumo::app
