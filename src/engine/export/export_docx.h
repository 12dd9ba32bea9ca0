#pragma once
// The document as a Word file that reads like it: the pages' text in reading order (columns read
// down, then across) as paragraphs rebuilt from their lines, with the look of their characters,
// headings, list items, tables, pictures (drawn figures too) with their captions after them, and
// the running header and footer in the Word file's own. The text runs on from page to page.

#include <filesystem>

#include "export_progress.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The one paragraph of a document that has no text or picture to give.
inline constexpr const char* EMPTY_PAGE_TEXT = "(Bu sayfada aktarılacak metin veya resim yok)";

// Writes the file only when the whole document is done, through a temporary file, so a failure or
// a stop leaves no file (and an existing one untouched). progress, when given, is asked before
// each page. Throws mu::Error (a page or image MuPDF cannot read), Failure (writing), Cancelled.
void export_docx(const mu::Document& doc, const std::filesystem::path& file, const ExportProgress& progress = {});

}  // namespace velumo::engine
