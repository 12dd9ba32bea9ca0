#pragma once
// Breaking text into lines and placing them, measured with the program font. Pure computation:
// no document is touched. Layout space is points with y down (page space, or a box's own space).

#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "program_font.h"

namespace velumo::engine {

// One line of text with the start of its baseline.
struct PlacedLine {
    std::string text;
    Point origin;
};

// Hard breaks at LF, CR LF or CR; each hard line filled greedily with words (runs of white space
// become one space) while the line's advance stays within width. A hard line without words gives
// one empty line. A word wider than width stands alone on its line, unbroken.
std::vector<std::string> wrap_lines(const ProgramFont& font, std::string_view text, double size, double width);

enum class Align { left, centre };

struct BoxLayout {
    std::vector<PlacedLine> lines;
    double height_left = 0;  // box height minus the lines' height; negative: the text does not fit
};

// Fills a box from its top: lines as wrap_lines makes them, except that a word wider than the
// box is broken between characters. The first baseline is ascender x size below the top and lines
// follow at (ascender - descender) x size. Blank lines take their place but hold no text.
BoxLayout fill_box(const ProgramFont& font, const Rect& box, std::string_view text, double size, Align align);

}  // namespace velumo::engine
