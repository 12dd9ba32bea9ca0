#pragma once
// A page's visual lines (the lines paragraph_at builds) with the spans they are made of, for
// reading a whole page: export and reading aloud. Page space, as text_geometry.h.

#include <vector>

#include "mupdf/holders.h"
#include "text_extraction.h"
#include "text_frame.h"
#include "text_geometry.h"

namespace velumo::engine {

struct SpannedLine {
    LineRecord line;
    std::vector<TextSpan> spans;  // non-blank, left to right in the line's direction
};

// The visual lines of an extraction made with white space kept. A list bullet or an item or
// section number that stands apart from its text ("•", "3.1") is joined to the line it starts.
// Within one direction, sorted by baseline, then left edge.
std::vector<SpannedLine> page_lines(const fz_stext_page* text);

// The line turned into a reading frame (text_frame.h), its spans with it.
SpannedLine in_frame(const SpannedLine& line, const TextFrame& frame);

// Lines of one direction in their reading frame by baseline, then left edge, stably.
void sort_by_baseline(std::vector<SpannedLine>& lines);

// The line cut where its spans stand wider apart than half its size: the cells of a table row
// that the visual line rule took for one line. A line without such gaps comes back whole.
std::vector<SpannedLine> cut_at_wide_gaps(const SpannedLine& line);

}  // namespace velumo::engine
