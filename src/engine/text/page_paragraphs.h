#pragma once
// A whole page's lines grouped into paragraphs by the rules paragraph_at uses for one: the same
// size and weight, baselines that follow at the paragraph's own line pitch, a shared left edge
// with an indented first line taken in; a list bullet, extra space or an indented line starts a
// new one. Reading a page also ends a paragraph where its last line stops short (the next line's
// first word would have fitted), takes in centred and right-aligned lines together, and keeps a
// list item's hanging lines with it. Words broken by a hyphen at a line end are made whole.

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "page_lines.h"

namespace velumo::engine {

// Characters of a paragraph sharing one look.
struct TextRun {
    std::string text;
    double size = 12;
    int flags = 0;  // SPAN_* bits
    std::uint32_t color = 0;
    int rise = 0;  // 1 raised above the line (a footnote mark), -1 lowered, 0 on it
};

struct PageParagraph {
    std::vector<std::size_t> lines;  // indices into the lines given, top to bottom
    Rect bbox;                       // in the lines' frame
    std::string text;                // the runs' texts: the lines joined by one space, or a word made whole
    std::vector<TextRun> runs;
    bool list_item = false;  // the first line starts with a list marker that counts
    // Lines of a fixed-width font (program code, a listing) are kept as they stand: one line
    // each, apart by line breaks ("\n" in the text), each indented as far as it is.
    bool verbatim = false;
};

// lines: one direction's lines in their reading frame (text_frame.h), sorted by baseline, then
// left edge (page_lines' order, turned). Every line belongs to exactly one paragraph; paragraphs
// come in the order of their first lines.
std::vector<PageParagraph> page_paragraphs(const std::vector<LineRecord>& lines);

// The runs of lines read as one paragraph, in the order given (verbatim: see PageParagraph).
std::vector<TextRun> paragraph_runs(const std::vector<const LineRecord*>& lines, bool verbatim = false);

}  // namespace velumo::engine
