#pragma once
// The outline of a document whose pages were brought into another one (insert_pages.h).

#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// Appends to target's outline one closed entry `title`, leading to page `first_page` (from 0),
// with source's outline under it: its entries keep their titles, nesting, open state and view,
// and lead to the copies of their pages (source page i is target page first_page + i); web
// addresses stay, links to other files go. Nothing is added when source has no outline or one too
// broken to read. Throws mu::Error when target's outline cannot be written.
void append_merged_outline(mu::Document& target, const mu::Document& source, int first_page, const std::string& title);

}  // namespace velumo::engine
