#pragma once
// Inputs shaped to attack a reader, made from sound ones inside the test: a document whose page
// tree lies or loops, and an image file whose header claims billions of pixels.

#include <functional>
#include <string>

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::test {

// The document after `edit` changed its objects, written plainly (no garbage collection, nothing
// merged or renumbered), so the bytes hold exactly what the edit made.
mu::Bytes edited_copy(mu::Document doc, const std::function<void(pdf_document*)>& edit);

// The page tree's root node (/Root /Pages), and the object number of page `index` (from 0).
pdf_obj* page_tree_root(pdf_document* doc);
int page_object_number(pdf_document* doc, int index);

// A PNG file of width × height gray pixels of which only the header and a few rows exist: a
// reader that decodes it before checking its size asks for width × height bytes.
std::string png_claiming(int width, int height);

}  // namespace velumo::test
