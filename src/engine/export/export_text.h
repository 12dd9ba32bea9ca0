#pragma once
// The document's text as a plain-text file: per page a line "--- Sayfa {n} ---", then the page's
// paragraphs in reading order, one a line (words broken at line ends made whole; a table a row a
// line, its cells apart by tabs), then an empty line.

#include <filesystem>
#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// UTF-8 with "\n" line ends. Throws mu::Error when a page cannot be read.
std::string document_text(const mu::Document& doc);
// document_text as UTF-8 without a byte-order mark, with the platform's line ends, written to
// exactly that name through a temporary file. Throws mu::Error, Failure.
void export_text(const mu::Document& doc, const std::filesystem::path& file);

}  // namespace velumo::engine
