#pragma once
// Finding a query in a document: MuPDF's own substring search, then a whole-word pass that
// ignores surrounding punctuation and Turkish letter case.

#include <functional>
#include <string_view>
#include <vector>

#include "core/search_hit.h"
#include "mupdf/document.h"

namespace velumo::engine {

// Hits in page order; within a page, the exact pass's before the word pass's. A hit starting
// less than 1.2 pt (left and top) from one already found on its page is not counted again.
// Both passes read one extraction of the page's text. Reads the document only; a page that
// cannot be read has no hits.
std::vector<SearchHit> search_document(const mu::Document& doc, std::string_view query);

// Gets each page's index and hits as soon as the page is searched; returning false ends the search.
using PageDone = std::function<bool(int page, std::vector<SearchHit> hits)>;

// search_document page by page.
void search_pages(const mu::Document& doc, std::string_view query, const PageDone& page_done);

}  // namespace velumo::engine
