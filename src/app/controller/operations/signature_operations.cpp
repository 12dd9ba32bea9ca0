/*
 * Places a visible signature image through an Operation, or signs a serialised copy with a
 * certificate in a background job. What the job needs is captured when it is built, so the worker
 * does not go back to the controller or the settings.
 */
#include "signature_operations.h"

#include <QSettings>

#include "common/file_names.h"
#include "core/atomic_write.h"
#include "core/file_bytes.h"
#include "engine/signing/certificate_signing.h"
#include "engine/signing/pkcs12_signer.h"
#include "mupdf/document.h"
#include "operations/image_operations.h"
#include "services/signature_settings.h"
#include "session/saving.h"
#include "session/session.h"

namespace velumo::app {

Operation place_signature(int page, Rect rect, QString kind, QByteArray payload) {
    const engine::ImageSource source{kind.toStdString(), payload.toStdString()};
    return [page, rect, source](mu::Document& doc) {
        ops::place_image(doc, page, rect, source);
        return std::string();
    };
}

void check_certificate(const QString& certificate, const SecretText& password) {
    // The loaded signer is discarded; only whether loading throws matters here.
    engine::Pkcs12Signer::load(read_file(local_name(certificate)), password.text());
}

bool signing_drops_protection(DocumentController& controller) { return controller.session().saves_encrypted(); }

BackgroundJobs::Job sign_copy_job(DocumentController& controller, SigningRequest request) {
    // The signature format is fixed when the job is built; changing the setting afterwards does
    // not affect a job already waiting.
    const auto format =
        services::signs_in_pkcs7(QSettings()) ? engine::SignatureFormat::pkcs7 : engine::SignatureFormat::pades;
    // The job shares ownership of the password, which must not be null because the worker
    // dereferences it.
    return [job = signing_copy_job(controller.session()), certificate = local_name(request.certificate),
            password = std::move(request.password), page = request.page, box = request.box,
            target = local_name(request.target), format](const auto&) {
        const mu::Bytes pdf = engine::serialise(job);
        const mu::Bytes pfx = read_file(certificate);
        // Signing is evaluated as an argument, before the write begins, so a failure there leaves
        // the target untouched.
        write_file_atomically(target, engine::sign_pdf_bytes(pdf, pfx, password->text(), page, box, format));
        return QVariant();
    };
}

}  // namespace velumo::app
