#pragma once
// The signature strip's report of a PDF file, made from the engine's checks. For the controller's
// own files: the report of a file just opened, and of one just saved.

#include <string>

#include "controller/document_controller.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::app {

// The signatures of `file`, opened with `password`; Tone::none when it holds none. A file whose
// signatures cannot be checked gets a warning that says so, its reason on standard error.
SignatureReport report_signatures(const mu::Bytes& file, const std::string& password);
// The report of the file an opened document was read from; none, without reading the file, when
// the document holds no signatures.
SignatureReport report_signatures(const mu::Document& doc, const std::string& password);

}  // namespace velumo::app
