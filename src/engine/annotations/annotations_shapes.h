#pragma once
// Rectangles and freehand ink. Pages count from 0; page space throughout; each returns the object
// number of the annotation it made. Each throws Failure with the user's message
// and mu::Error when MuPDF fails; run inside the session's mutate.

#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

inline constexpr Rgb RECT_COLOR{0.75, 0.16, 0.14};
inline constexpr double RECT_WIDTH = 1.4;
inline constexpr Rgb INK_COLOR{0.12, 0.27, 0.55};
inline constexpr double INK_WIDTH = 1.6;

// A Square annotation over rect: stroked in RECT_COLOR at RECT_WIDTH, not filled.
int add_rect_annot(mu::Document& doc, int page, const Rect& rect);

// An Ink annotation with one stroke through the points in order, in INK_COLOR at INK_WIDTH.
// Fewer than 2 points fail with "Çizgi çok kısa.".
int add_ink(mu::Document& doc, int page, const std::vector<Point>& points);

}  // namespace velumo::engine
