#include "ocr_commands.h"

#include <QMessageBox>

#include "controller/background_jobs.h"
#include "controller/operations/ocr_operations.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/ocr_dialog.h"

namespace velumo::app {

namespace {
const QString kTitle = "Metin tanıma";
}  // namespace

void OcrCommands::run_ocr() {
    if (!require_doc())
        return;
    if (const QString reason = ocr_unavailable_reason(); !reason.isEmpty()) {
        QMessageBox::information(parent(), kTitle, reason);
        return;
    }
    const auto choice = ask_ocr(parent());
    if (!choice)
        return;
    if (!choice->only_empty &&
        !confirm(parent(), "Tüm sayfalar resme çevrilir. Vektör yazının keskinliği kaybolur. Devam edilsin mi?"))
        return;
    // Shown at once and kept until the end, the progress blocks the window for the whole job; the
    // result goes to the tab that started it.
    const TabId tab = controller().tab_id(controller().doc_index());
    OcrOutcome recognised;
    bool replaced = false;
    const auto outcome = controller().jobs().run(
        "Sayfalar okunuyor…", recognise_job(controller(), *choice),
        [&](const BackgroundJobs::Outcome& done) {
            if (!done.ok)
                return;
            recognised = done.result.value<OcrOutcome>();
            replaced = _ocr_done(tab, recognised);
        },
        "Metin tanıma bitmeden pencere kapanmaz.", BackgroundJobs::Show::AtOnce);
    if (!outcome.ok)
        _ocr_failed(outcome.error);
    // The status bar alone would let pages left unread go unnoticed.
    else if (replaced && recognised.pages_unread)
        QMessageBox::information(parent(), kTitle, recognised.summary);
}

bool OcrCommands::_ocr_done(TabId tab, const OcrOutcome& outcome) {
    return controller().replace_document(tab, outcome.summary, outcome.document, "Metin tanıma uygulanamadı.", 4000);
}

void OcrCommands::_ocr_failed(const QString& message) { QMessageBox::warning(parent(), kTitle, message); }

}  // namespace velumo::app
