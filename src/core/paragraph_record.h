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
    double limit = 0;    // lowest y a rewritten baseline may reach (see direction)
    int cursor = 0;      // code points into text where the clicked line begins
    // Which way the text runs on the displayed page, degrees clockwise: 0, 90, 180 or 270 (a page
    // turned by /Rotate whose content was not shows its text sideways). Width and leading are
    // measured along the text; limit is a page coordinate on the axis along which lines follow
    // each other: baselines keep y <= limit for 0, x >= limit for 90, y >= limit for 180 and
    // x <= limit for 270.
    int direction = 0;
};

}  // namespace velumo
