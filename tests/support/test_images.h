#pragma once
// Image resources for small test PDFs, drawn by content such as "q 500 0 0 100 50 600 cm /Im1 Do Q".

#include "mupdf/document.h"

namespace velumo::test {

// Adds to the page's resources /Im1, a 40 × 20 red picture stored as a JPEG file; /Im2, a 40 × 20
// black picture whose soft mask hides all of it (a reader that ignores the mask shows black); and
// /Im3, an 8 × 8 stencil mask that paints all of its area in the fill colour.
void add_test_images(mu::Document& doc, int page_index);

}  // namespace velumo::test
