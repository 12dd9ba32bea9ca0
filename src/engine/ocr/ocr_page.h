#pragma once
// Putting a recognised page's invisible text in place.

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

// `text_layer` is the engine's one-page PDF holding only invisible text, whose page covers the
// displayed page (rotation and crop box applied). Both functions keep the page object itself,
// with its boxes and rotation, so the outline, links and everything else that refers to it still
// lead to it. Both throw mu::Error, and Failure for a layer without a page area.

// The page keeps everything it has, its own image objects included as they are stored; the text
// goes over it, in a form XObject of its own named in the page's own copy of its resources.
void lay_text_over_page(mu::Document& doc, int index, const mu::Bytes& text_layer);

// The page becomes `scan` (its picture as displayed) with the text over it. What the scan shows is
// gone as objects: the old content and resources, the annotations (widgets leave the form) and
// the transparency group. The picture is kept without loss (deflate).
void put_scan_in_place(mu::Document& doc, int index, fz_pixmap* scan, const mu::Bytes& text_layer);

}  // namespace velumo::engine
