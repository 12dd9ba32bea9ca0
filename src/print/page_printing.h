#pragma once
// Printing pages as pictures: each page rendered at the printer's resolution (300 to 600 dpi),
// fitted to the printer's page with its aspect ratio kept, and centred. The window's print command
// and velumo-cli's print-pdf draw through here. Needs a QGuiApplication.

#include <QPagedPaintDevice>

#include <functional>
#include <optional>
#include <vector>

#include "engine/document/page_render.h"
#include "mupdf/document.h"

class QPrinter;

namespace velumo::print {

// The resolution pages are rendered at for a device: its own, within 300 to 600 dpi, so that
// text prints sharp on a paper printer and a picture of a page stays within a few dozen megabytes.
double page_dpi(const QPaintDevice& device);

// The pages (from 0) the printer's settings ask for, in printing order: every page, a from-to
// range, the dialog's list of ranges ("1-3, 5"), or the current page; last page first when the
// settings say so; repeated for the copies when the printer does not make them itself (each
// copy whole when collated, else each page that many times). Pages beyond the document are left
// out; throws Failure("Yazdırılacak sayfa belgede yok.") when none is left.
std::vector<int> pages_to_print(const QPrinter& printer, int page_count, int current_page);

// The pages (every page when none are given), each on a printer page of its own. Runs on the
// document's thread. The painter is ended however printing ends, which finishes the job with the
// pages drawn so far. Throws Failure when the printer cannot start or take another page,
// mu::Error when a page cannot be rendered.
void print_document(QPagedPaintDevice& printer, const mu::Document& doc,
                    const std::optional<std::vector<int>>& pages = std::nullopt);

// The drawing itself, over any source of page pictures (RGB without alpha, at page_dpi).
void print_pages(QPagedPaintDevice& printer, const std::vector<int>& pages,
                 const std::function<engine::PagePixels(int page_index)>& page_image);

}  // namespace velumo::print
