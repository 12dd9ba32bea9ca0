#pragma once
// A page's text as plain text in reading order (MuPDF's extraction), for reading aloud and export.

#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// UTF-8. Throws mu::Error when the page cannot be read.
std::string page_plain_text(const mu::Document& doc, int page_index);

}  // namespace velumo::engine
