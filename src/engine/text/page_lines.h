#pragma once
// A page's visual lines (the lines paragraph_at builds, with their spans), for reading a whole
// page: export and reading aloud. Page space, as text_geometry.h.

#include <vector>

#include "mupdf/holders.h"
#include "text_extraction.h"
#include "text_frame.h"
#include "text_geometry.h"

namespace velumo::engine {

// The visual lines of an extraction made with white space kept. A list bullet or an item or
// section number that stands apart from its text ("•", "3.1") is joined to the line it starts.
// Within one direction, sorted by baseline, then left edge.
std::vector<LineRecord> page_lines(const fz_stext_page* text);

// The line turned into a reading frame (text_frame.h), its spans with it.
LineRecord in_frame(const LineRecord& line, const TextFrame& frame);

// Lines of one direction in their reading frame by baseline, then left edge, stably.
void sort_by_baseline(std::vector<LineRecord>& lines);

// The line cut where its spans stand wider apart than half its size: the cells of a table row
// that the visual line rule took for one line. A line without such gaps comes back whole.
std::vector<LineRecord> cut_at_wide_gaps(const LineRecord& line);

}  // namespace velumo::engine
