#pragma once
// Finding a query in a document: MuPDF's own substring search, then a whole-word pass that
// ignores surrounding punctuation and Turkish letter case.

#include <string_view>
#include <vector>

#include "core/search_hit.h"
#include "mupdf/document.h"

namespace velumo::engine {

// Hits in page order; within a page, the exact pass's before the word pass's. A hit starting
// less than 1.2 pt (left and top) from one already found on its page is not counted again.
// Reads the document only; a page that cannot be read has no hits.
std::vector<SearchHit> search_document(const mu::Document& doc, std::string_view query);

}  // namespace velumo::engine
