#pragma once
// Checking a detached CMS (PKCS#7) signature over the bytes it signed, and its signer's
// certificate against the system's trusted roots (OpenSSL's certificate folder, or SSL_CERT_DIR).
// OpenSSL only; the PDF side is in signature_check.h.

#include <cstdint>
#include <optional>
#include <string>

#include "mupdf/bytes.h"

namespace velumo::engine {

// Whether the signed bytes are the ones signed.
enum class SignedBytes {
    unchanged,   // the digest matches and the signer's key made the signature
    changed,     // the signature does not match the bytes: they changed after signing
    unreadable,  // no signature to check: no CMS, no signer certificate
};

// Where the signer's certificate leads.
enum class CertificateTrust {
    trusted,         // to a root the system trusts, all certificates in their validity
    self_signed,     // the signer signed its own certificate
    unknown_issuer,  // to no root the system trusts
    expired,         // to a trusted root, but a certificate is out of its validity now
    invalid,         // no certificate, or one that does not check out
};

struct CmsVerdict {
    SignedBytes bytes = SignedBytes::unreadable;
    CertificateTrust trust = CertificateTrust::invalid;
    std::string signer;                        // the certificate's common name, organisation or e-mail (UTF-8)
    std::optional<std::int64_t> signing_time;  // the signing-time attribute, seconds since 1970
};

// `cms` is the DER of the signature (trailing zero padding allowed), `content` the bytes it signs.
// With `digest_inside` (sub-filter adbe.pkcs7.sha1) the CMS carries the SHA-1 of the content
// instead of signing it directly. Never throws for what the signature holds; std::bad_alloc.
CmsVerdict verify_cms(const mu::Bytes& cms, const mu::Bytes& content, bool digest_inside = false);

}  // namespace velumo::engine
