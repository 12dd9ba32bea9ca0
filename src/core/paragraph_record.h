#pragma once
// The paragraph under a point, as the engine finds it and the inline editor and rewriting use it.
// A plain value: it holds nothing of the document.

#include <string>

#include "geometry.h"

namespace velumo {

struct ParagraphRecord {
    std::string text;  // member lines trimmed and joined with one space, UTF-8
    Rect bbox;         // union of the member lines: the area rewriting erases
    Rect box;          // (bbox.x0, bbox.y0, bbox.x0 + width, bbox.y1): where the editor opens
    Point origin;      // (bbox.x0, baseline of the top line): where the new text starts
    double size = 12;  // font size of the clicked line
    Rgb color{0, 0, 0};
    double width = 0;    // wrapping width for rewriting
    double leading = 0;  // baseline-to-baseline distance for rewriting
    double limit = 0;    // lowest y a rewritten baseline may reach
    int cursor = 0;      // code points into text where the clicked line begins
};

}  // namespace velumo
