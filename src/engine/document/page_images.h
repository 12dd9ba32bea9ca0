#pragma once
// Finding the image objects a page shows.

#include <vector>

#include "mupdf/holders.h"

namespace velumo::engine {

// The image XObjects the page can show, each once, in the order found, as the resources refer to
// them: those in the page's resources, in the resources of the form XObjects it names (at any
// depth) and of its annotations' appearances. Inline images have no object and are not listed.
// Throws mu::Error.
std::vector<mu::ObjHolder> page_images(pdf_document* doc, int page_index);

}  // namespace velumo::engine
