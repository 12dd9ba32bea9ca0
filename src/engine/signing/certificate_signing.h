#pragma once
// Signing a copy of a document with a key and certificate from a PKCS#12 file: a visible
// signature field on a page and a detached CMS signature over the whole file, written as an
// incremental update, so the bytes given are the start of the result unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "core/geometry.h"
#include "engine/saving/saving.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

// "VelumoProImza{n}", n the page's number counted from 1.
std::string signature_field_name(int page_index);

// True when the document can take a signature as an update of its own bytes: it is not
// encrypted and MuPDF did not repair it on opening.
bool signable_as_is(const mu::Document& doc);

// What a signed copy of a document is made from: its save job with the document's protection
// left out (a signature cannot be added to an encrypted file as an update of it).
SaveJob signing_copy_job(SaveJob job);

// The bytes of `pdf` followed by a revision that adds the field signature_field_name(page_index)
// (with a suffix "_2", "_3", ... when the document already has a field of that name) on page
// page_index (from 0), in `box` (page space) or, without one, in free_signature_box, and signs
// the whole file with the key of `pfx`, opened with `password` (UTF-8). Throws
// Failure(CERTIFICATE_UNREADABLE) for a PKCS#12 file that the password does not open or that is
// damaged, Failure for a page outside the document or a pdf that is not signable_as_is, mu::Error
// when MuPDF fails.
mu::Bytes sign_pdf_bytes(const mu::Bytes& pdf, const mu::Bytes& pfx, const std::string& password, int page_index,
                         const std::optional<Rect>& box = std::nullopt);

}  // namespace velumo::engine
