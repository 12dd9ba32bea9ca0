#pragma once
// The read-only text layer: visual lines and paragraphs built from a page's spans, and what lies
// under a point. Pages count from 0; coordinates are page space (points, origin top-left of the
// displayed page, y down). Nothing is cached: every query extracts the page afresh. Queries on a page throw
// mu::Error only when MuPDF cannot read the page; finding nothing is an empty result.

#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/paragraph_record.h"
#include "text_extraction.h"

namespace velumo::engine {

// One visual line: the spans that sit on one baseline.
struct LineRecord {
    std::string text;  // the span texts left to right, joined with nothing between them
    Rect bbox;         // union of the spans
    Point origin;      // start of the baseline at the line's left edge (in the text's direction)
    double size = 12;  // the main (widest) span's size; 12 where it has none
    Rgb color{0, 0, 0};
    bool bold = false;
    int direction = 0;            // as TextSpan::direction
    std::vector<TextSpan> spans;  // its spans, left to right (in page space)
};

std::optional<ParagraphRecord> paragraph_at(const mu::Document& doc, int page, Point point);
std::optional<LineRecord> line_at(const mu::Document& doc, int page, Point point);
// The smallest non-blank span containing the point.
std::optional<TextSpan> span_at(const mu::Document& doc, int page, Point point);
// True when four or more drawn paths reach into the 16 x 16 pt square around the point: text drawn
// as outlines. False also when the drawings cannot be read.
bool vector_text_at(const mu::Document& doc, int page, Point point);
// Boxes of the words overlapping the rectangle, in extraction order.
std::vector<Rect> words_in_rect(const mu::Document& doc, int page, const Rect& rect);
// The words themselves, with their text.
std::vector<PageWord> words_overlapping(const mu::Document& doc, int page, const Rect& rect);
// The rectangle spanned by two points, grown to the minimum size and moved onto the page of those
// bounds. Throws Failure("İşaretlenen alan sayfaya sığmıyor.") when less than 4 x 4 pt of it fits.
Rect place_rect(const Rect& bounds, Point p1, Point p2, double min_width, double min_height);
Rgb span_color(const TextSpan& span);

// paragraph_at on lines already built (as _visual_lines gives them); bounds is the page rectangle.
// Besides size, weight, left edge and baseline rhythm, a paragraph also ends where the baseline
// step grows by more than 0.3 x size over its smallest one and before a bulleted line, and it
// takes in a first line indented by up to 4 x size.
std::optional<ParagraphRecord> paragraph_in_lines(const std::vector<LineRecord>& lines, Point point,
                                                  const Rect& bounds);

}  // namespace velumo::engine
