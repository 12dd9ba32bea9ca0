#pragma once
// Printing pages as images: each page rendered at 144 dpi, scaled smoothly to fit the printer's
// page with its aspect ratio kept, and centred. The window's print command and velumo-cli's
// print-pdf draw through here. Needs a QGuiApplication.

#include <QPagedPaintDevice>

#include <functional>

#include "engine/document/page_render.h"
#include "mupdf/document.h"

namespace velumo::print {

// Every page of the document, each on a printer page of its own; the page range a print dialog
// offers is not consulted. Runs on the document's thread. The painter is ended however printing
// ends, which finishes the job with the pages drawn so far. Throws Failure when the printer cannot
// start or take another page, mu::Error when a page cannot be rendered.
void print_document(QPagedPaintDevice& printer, const mu::Document& doc);

// The drawing itself, over any source of page images (RGB without alpha).
void print_pages(QPagedPaintDevice& printer, int page_count,
                 const std::function<engine::PagePixels(int page_index)>& page_image);

}  // namespace velumo::print
