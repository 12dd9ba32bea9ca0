#pragma once
// Rebuilding a document's page sequence in place, for deleting and extracting pages.

#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

// Keeps the listed pages (old indexes, each at most once) in the listed order, as MuPDF's own
// rearranging does but in one pass over the pages: the outline entries, named destinations and
// links that lead to pages left out go, and every catalog entry but the page tree, the outline,
// the named destinations and the optional content; the form is put back with only the fields that
// have a widget on a kept page, so a left-out page's field values go with it. Loops in the outline
// and the field tree are cut. Throws mu::Error.
void rearrange_pages(mu::Document& doc, const std::vector<int>& order);

// Makes `pages` (page objects of the document, in their new order) the kids of the page tree's
// root, each carrying what it inherited; the old inner nodes fall away on saving. Throws mu::Error.
void hang_under_root(mu::Document& doc, const std::vector<pdf_obj*>& pages);

}  // namespace velumo::engine
