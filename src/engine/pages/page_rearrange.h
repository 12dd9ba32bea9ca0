#pragma once
// Rebuilding a document's page sequence in place, for deleting and extracting pages.

#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

// Keeps the listed pages (old indexes, each at most once) in the listed order. MuPDF drops the
// outline entries, named destinations and links that lead to pages left out, and every catalog
// entry but the page tree, the outline, the named destinations and the optional content; the form
// is put back with only the fields that have a widget on a kept page, so a left-out page's field
// values go with it. Throws mu::Error.
void rearrange_pages(mu::Document& doc, const std::vector<int>& order);

}  // namespace velumo::engine
