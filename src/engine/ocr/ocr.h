#pragma once
// Text recognition: scanned pages become searchable and selectable.

#include <functional>
#include <string>
#include <vector>

#include "mupdf/bytes.h"

namespace velumo::engine {

// Called with (pages done, page count): (i, total) before page i is taken up and (total, total)
// at the end.
using OcrProgress = std::function<void(int done, int total)>;

struct OcrResult {
    mu::Bytes pdf;
    int recognised = 0;           // pages that got a text layer
    std::vector<int> unreadable;  // pages (from 0) left as they were, their pictures not readable
};

// The PDF `raw` with its pages recognised in the engine's language code ("tur+eng", "tur",
// "eng"). With `only_empty`, only pages whose plain text is blank are recognised. A recognised
// page is rendered at 200 dpi without alpha, annotations drawn, for the engine to read. A page
// without text keeps everything it has, its own image objects as they are stored, with the
// engine's invisible text laid over it (lay_text_over_page); a page with text (recognised only
// without `only_empty`) becomes its picture with the text over it (put_scan_in_place). A page
// whose picture cannot be trusted (page_scan.h) is left exactly as it was and listed in the
// result. Every other page stays exactly as it was, and so do the outline, the document
// information and the form of those pages.
//
// Pages are recognised in parallel, one engine process per core, and put back in page order; the
// engine's files live in a private temporary folder that is removed in every case (ScratchFolder).
// Runs on any thread with its own MuPDF context and touches nothing but its own copies.
//
// Throws Failure with ocr_message()'s reason when recognition cannot run, with the engine's
// complaint when a page fails, and with ocr_summary()'s words when pages were to be recognised
// and none could be read; mu::Error when MuPDF cannot read or write the document.
OcrResult ocr_pdf(const mu::Bytes& raw, const std::string& language, bool only_empty, const OcrProgress& progress = {});

// "Metin tanıma tamamlandı", or with the pages left unread: "Metin tanıma tamamlandı; 1 sayfa
// okunamadı (sayfa 3)." (page numbers from 1).
std::string ocr_summary(const OcrResult& result);

}  // namespace velumo::engine
