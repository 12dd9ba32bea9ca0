#include "ocr_commands.h"

#include <QMessageBox>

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
    // Shown at once and kept until the end, the progress blocks the window for the whole job: the
    // result replaces the document of the tab that is current when it arrives.
    const auto outcome = controller().jobs().run("Sayfalar okunuyor…", recognise_job(controller(), *choice), {},
                                                 "Metin tanıma bitmeden pencere kapanmaz.",
                                                 BackgroundJobs::Show::AtOnce);
    if (outcome.ok)
        _ocr_done(outcome.result.value<OcrOutcome>());
    else
        _ocr_failed(outcome.error);
}

void OcrCommands::_ocr_done(const OcrOutcome& outcome) {
    if (!controller().replace_document(outcome.summary, outcome.document, "Metin tanıma uygulanamadı.", 4000))
        return;
    // The status bar alone would let pages left unread go unnoticed.
    if (outcome.pages_unread)
        QMessageBox::information(parent(), kTitle, outcome.summary);
}

void OcrCommands::_ocr_failed(const QString& message) { QMessageBox::warning(parent(), kTitle, message); }

}  // namespace velumo::app
