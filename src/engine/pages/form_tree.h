#pragma once
// The form's field tree against the pages: which fields still have a widget on a page.

#include <set>

#include "mupdf/document.h"

namespace velumo::engine {

// The object numbers of the annotations listed on the document's pages.
std::set<int> annotations_on_pages(pdf_document* doc);

// Keeps in `fields` (a form's /Fields or a field's /Kids array) the fields that have a widget
// among `widgets`: a field loses the kids that have none and goes when no kid is left; a field
// that is its own widget stays when it is listed. Returns the object numbers of the fields and
// widgets kept. A tree nested deeper than any real form, or one that loops, loses that branch.
// Throws mu::Error.
std::set<int> prune_fields(pdf_obj* fields, const std::set<int>& widgets);

}  // namespace velumo::engine
