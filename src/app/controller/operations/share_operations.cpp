/*
 * Turns the current document into a staged PDF: the save job is taken from the session before the
 * background run starts, so the worker uses the job and not the session, and a failed run becomes
 * a thrown Failure.
 */
#include "share_operations.h"

#include "controller/background_jobs.h"
#include "controller/document_controller.h"
#include "core/errors.h"
#include "services/file_path.h"
#include "services/staging.h"
#include "session/saving.h"

namespace velumo::app {

QString stage_as_saved(DocumentController& controller, const QString& name) {
    engine::SaveJob job = save_job(controller.session());
    const auto outcome = controller.jobs().run("Ek hazırlanıyor…", [job = std::move(job), name](const auto&) {
        return QVariant(services::to_qstring(services::stage_pdf(engine::serialise(job), name)));
    });
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
    return outcome.result.toString();
}

}  // namespace velumo::app
