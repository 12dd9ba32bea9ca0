#pragma once
// The document as a Word file rebuilt from its pages' text blocks and images: per page a level-2
// heading "Sayfa {n}", then its paragraphs and pictures in reading order, pages apart by page
// breaks. Fonts, colours, positions and columns are not carried over.

#include <filesystem>

#include "export_progress.h"
#include "mupdf/document.h"

namespace velumo::engine {

inline constexpr const char* EMPTY_PAGE_TEXT = "(Bu sayfada aktarılacak metin veya resim yok)";

// Writes the file only when the whole document is done, through a temporary file, so a failure or
// a stop leaves no file (and an existing one untouched). progress, when given, is asked before
// each page. Throws mu::Error (a page or image MuPDF cannot read), Failure (writing), Cancelled.
void export_docx(const mu::Document& doc, const std::filesystem::path& file, const ExportProgress& progress = {});

}  // namespace velumo::engine
