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
    const auto outcome = controller().jobs().run(
        "Sayfalar okunuyor…", recognise_job(controller(), *choice),
        [this, tab](const BackgroundJobs::Outcome& done) {
            if (done.ok)
                _ocr_done(tab, done.result.toByteArray());
        },
        "Metin tanıma bitmeden pencere kapanmaz.", BackgroundJobs::Show::AtOnce);
    if (!outcome.ok)
        _ocr_failed(outcome.error);
}

void OcrCommands::_ocr_done(TabId tab, const QByteArray& data) {
    controller().replace_document(tab, "Metin tanıma tamamlandı", data, "Metin tanıma uygulanamadı.", 4000);
}

void OcrCommands::_ocr_failed(const QString& message) { QMessageBox::warning(parent(), kTitle, message); }

}  // namespace velumo::app
