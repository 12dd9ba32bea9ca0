/*
 * Runs text recognition as a job on a snapshot taken when the job is made, and packs the engine's
 * result into an OcrOutcome for the window.
 */
#include "ocr_operations.h"

#include <QByteArray>

#include "controller/document_controller.h"
#include "engine/ocr/ocr.h"
#include "engine/ocr/ocr_setup.h"
#include "session/session.h"

namespace velumo::app {

QString ocr_unavailable_reason() { return QString::fromStdString(engine::ocr_message()); }

BackgroundJobs::Job recognise_job(DocumentController& controller, const OcrChoice& choice) {
    return [raw = controller.session().snapshot(), language = choice.language.toStdString(),
            only_empty = choice.only_empty](const auto& report) {
        const engine::OcrResult result = engine::ocr_pdf(raw, language, only_empty, report);
        // The QByteArray constructor copies the bytes, so the outcome stays valid after `result`
        // is gone. pages_unread is set as soon as one page is listed as unreadable.
        OcrOutcome outcome{QByteArray(reinterpret_cast<const char*>(result.pdf.data()), qsizetype(result.pdf.size())),
                           QString::fromStdString(engine::ocr_summary(result)), !result.unreadable.empty()};
        return QVariant::fromValue(outcome);
    };
}

}  // namespace velumo::app
