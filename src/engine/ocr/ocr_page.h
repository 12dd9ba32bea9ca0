#pragma once
// Putting a recognised page back in place of the page it was made from.

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The page at `index` becomes `scan` (its picture as displayed, rotation and crop box applied)
// with the engine's invisible text layer over it; `text_layer` is the engine's one-page PDF whose
// page covers the scan. The page object itself stays, with its boxes and rotation, so the outline,
// links and everything else that refers to it still lead to it. What the scan shows is gone as
// objects: the old content and resources, the annotations (widgets leave the form) and the
// transparency group. The picture is kept without loss (deflate). Throws mu::Error.
void put_scan_in_place(mu::Document& doc, int index, fz_pixmap* scan, const mu::Bytes& text_layer);

}  // namespace velumo::engine
