#pragma once
// Signatures: a visible signature stamped on a page (for run_op), and a copy of the document
// signed with a certificate from a PKCS#12 file (background work; the open document is left as
// it is).

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "controller/background_jobs.h"
#include "controller/document_controller.h"
#include "core/geometry.h"
#include "core/secret_text.h"

namespace velumo::app {

// The signature as a movable image stamp in `rect` (page space) on page `page` (from 0): kind
// "file" (payload a path in the file system's encoding, read afresh at every placement) or
// "bytes" (payload PNG data).
Operation place_signature(int page, Rect rect, QString kind, QByteArray payload);

// True when saving the current document would encrypt it: its signed copy is written without.
bool signing_drops_protection(DocumentController& controller);

// Opens the PKCS#12 file with the password, to tell the user at once when it does not open:
// throws Failure ("Sertifika açılamadı. Dosyayı ve parolayı kontrol edin." or the file's read error).
void check_certificate(const QString& certificate, const SecretText& password);

// What signing a copy needs besides the document.
struct SigningRequest {
    QString certificate;                         // the PKCS#12 file
    std::shared_ptr<const SecretText> password;  // UTF-8; overwritten when the last holder lets go
    int page = 0;                                // where the signature field goes, from 0
    std::optional<Rect> box;                     // page space; none: the page's free area
    QString target;                              // the signed copy, replaced if it exists
};

// Takes the current document (unencrypted) on the window's thread; the job serialises it, reads
// the certificate file, signs and writes the copy. It fails with the reason (a wrong password or a
// damaged certificate: "Sertifika açılamadı. Dosyayı ve parolayı kontrol edin."), leaving the
// target as it was.
BackgroundJobs::Job sign_copy_job(DocumentController& controller, SigningRequest request);

}  // namespace velumo::app
