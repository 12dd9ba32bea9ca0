#pragma once
// The appearance streams of a page's annotations and form-field widgets, read from the page
// object without loading the page: what a reader may draw besides the page's own content.

#include <vector>

#include "mupdf/holders.h"

namespace velumo::engine {

// Every appearance stream of every annotation listed in the page's /Annots: the normal, rollover
// and down appearances, each state of each. Borrowed from the document. Throws mu::Error.
std::vector<pdf_obj*> appearance_streams(pdf_obj* page);

}  // namespace velumo::engine
