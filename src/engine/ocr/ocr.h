#pragma once
// Text recognition: scanned pages become searchable and selectable.

#include <functional>
#include <string>

#include "mupdf/bytes.h"

namespace velumo::engine {

// Called with (pages done, page count): (i, total) before page i is taken up and (total, total)
// at the end.
using OcrProgress = std::function<void(int done, int total)>;

// The PDF `raw` with its pages recognised in the engine's language code ("tur+eng", "tur",
// "eng"). With `only_empty`, only pages whose plain text is blank are recognised. A recognised
// page is rendered at 200 dpi without alpha, annotations drawn, and becomes that picture with the
// engine's invisible text layer over it (put_scan_in_place). Every other page stays exactly as it
// was, and so do the outline, the document information and the form of those pages.
//
// Pages are recognised in parallel, one engine process per core, and put back in page order; the
// engine's files live in a private temporary folder that is removed in every case. Runs on any
// thread with its own MuPDF context and touches nothing but its own copies.
//
// Throws Failure with ocr_message()'s reason when recognition cannot run and with the engine's
// complaint when a page fails; mu::Error when MuPDF cannot read or write the document.
mu::Bytes ocr_pdf(const mu::Bytes& raw, const std::string& language, bool only_empty,
                  const OcrProgress& progress = {});

}  // namespace velumo::engine
