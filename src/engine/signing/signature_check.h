#pragma once
// Checking the signatures of a PDF file as a reader does when it opens: for each signature,
// whether the bytes it signed are unchanged, what the file's later revisions changed, and where
// the signer's certificate leads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cms_verification.h"
#include "mupdf/bytes.h"

namespace velumo::engine {

// What the revisions appended after a signature changed.
enum class LaterChanges {
    none,         // the signature covers the whole file
    annotations,  // only annotations and form fields (notes, text boxes, later signatures)
    other,        // the pages or their content too
};

struct SignatureCheck {
    std::string field;                         // the signature field's full name
    std::string signer;                        // as its certificate names it; empty when the signature is unreadable
    std::optional<std::int64_t> signing_time;  // seconds since 1970: the signature's /M, else its CMS attribute
    std::string sub_filter;                    // "ETSI.CAdES.detached", "adbe.pkcs7.detached"...
    SignedBytes bytes = SignedBytes::unreadable;
    LaterChanges later = LaterChanges::none;
    CertificateTrust trust = CertificateTrust::invalid;

    // As readers count it: the signed bytes are the ones signed (later revisions and the
    // certificate's trust are reported beside).
    bool valid() const { return bytes == SignedBytes::unchanged; }
};

// The signatures of the PDF file `file`, in the order of its form's field tree; none for a file
// without any. `password` opens an encrypted file. A signature whose byte ranges do not fit the
// file (outside it, overlapping, not around its /Contents: the file was written anew after
// signing) has its bytes changed; one without four ranges is unreadable. Throws mu::Error when the
// file cannot be read.
std::vector<SignatureCheck> check_signatures(const mu::Bytes& file, const std::string& password = {});

}  // namespace velumo::engine
