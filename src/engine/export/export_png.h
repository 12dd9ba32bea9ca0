#pragma once
// Pages as PNG images at 144 dpi (2 pixels a point), RGB without alpha, as the page is displayed.

#include <filesystem>
#include <string>

#include "export_progress.h"
#include "mupdf/document.h"

namespace velumo::engine {

inline constexpr double EXPORT_SCALE = 2.0;

// The page's PNG file. Throws mu::Error when MuPDF cannot render it.
mu::Bytes page_png(const mu::Document& doc, int page_index);
// page_png written to `file` through a temporary file. Throws mu::Error, Failure.
void export_png(const mu::Document& doc, int page_index, const std::filesystem::path& file);

// "sayfa-001.png": the page number from 1, at least three digits.
std::string png_page_name(int page_number);

// Every page into `folder` (which must exist) as png_page_name, replacing files of those names.
// The pages are rendered and encoded by `workers` threads (0: one per processor the program may
// use, at most four), each with its own MuPDF context and its own document opened from the
// document's snapshot, holding one page image at a time; unsaved changes are included. Each file is
// written whole and renamed into place, and the folder is synced once at the end. progress runs
// on the calling thread after each page and at least every 100 ms, so a caller on the window's
// thread can keep it responsive there. On a failure or a stop, the pages already written stay.
// Throws mu::Error, Failure, Cancelled.
void export_png_all(const mu::Document& doc, const std::filesystem::path& folder, const ExportProgress& progress = {},
                    int workers = 0);

}  // namespace velumo::engine
