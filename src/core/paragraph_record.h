#pragma once
// The paragraph under a point, as the engine finds it and the inline editor and rewriting use it.
// A plain value: it holds nothing of the document.

#include <string>
#include <vector>

#include "geometry.h"

namespace velumo {

// A font the paragraph's text is drawn in.
struct ParagraphFont {
    int xref = 0;      // object number of its PDF font dictionary; 0 when it could not be found
    std::string name;  // base name without the subset tag: "LiberationSerif-Bold"
    bool serif = false;
    bool fixed_pitch = false;
    bool bold = false;
    bool italic = false;
};

enum class Alignment { left, justified, centred, right };

// A run of words sharing one span's look. Spaces inside a run are single spaces.
struct TextRun {
    std::string text;
    int font = -1;  // index into ParagraphRecord::fonts
    double size = 12;
    Rgb color{0, 0, 0};
    double rise = 0;  // points above the line's baseline (a footnote mark), below when negative
};

// One word of the paragraph (a run of non-blank characters on one line), in reading order. A
// word may be drawn in more than one run ("5" and a prime from a symbol font); a word that a line
// end broke with a hyphen is one word here, with the place of the break.
struct ParagraphWord {
    std::string text;              // as in ParagraphRecord::text
    std::vector<int> runs;         // the run of each code point of text
    std::vector<double> advances;  // each code point's distance to the next one's origin, in points
    double x = 0;                  // where it starts along its line, from the paragraph's left edge
    double second_x = 0;           // a broken word: where its second half starts on the next line
    int line = 0;                  // the line it starts on, counted from the paragraph's top line
    bool ends_line = false;        // the last word of its line (or the first half of a broken word)
    int hyphen_at = -1;            // code points before the line-end hyphen that broke it, or -1
};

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

    // How the paragraph is set, read from its spans and lines.
    std::vector<ParagraphFont> fonts;
    std::vector<TextRun> runs;
    std::vector<ParagraphWord> words;
    Alignment alignment = Alignment::left;
    double indent = 0;      // how far the first line starts right of the others, along the text
    double word_space = 0;  // the paragraph's natural space between words, in points (0: unknown)
};

}  // namespace velumo
