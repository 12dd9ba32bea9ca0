#pragma once
// Where a certificate signature's visible box goes when the user gave no place: not over what the
// page shows. Pages count from 0; page space (points, origin top-left of the displayed page, y
// down).

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The box's size, and its usual place on a page of that height: 72 from the left edge, 42 from
// the bottom.
inline constexpr double SIGNATURE_BOX_WIDTH = 220;
inline constexpr double SIGNATURE_BOX_HEIGHT = 76;
Rect usual_signature_box(const Rect& page);

// The lowest free place for the box: the usual one, else the right or the middle of the bottom
// margin, else the same places a row further up each time; free means at least 6 points from the
// page's text, pictures, paths and annotations, and within the page less 24 points. The usual
// place when nothing is free. Throws mu::Error when MuPDF cannot read the page.
Rect free_signature_box(const mu::Document& doc, int page);

}  // namespace velumo::engine
