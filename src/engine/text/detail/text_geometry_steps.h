#pragma once
// The text layer's internal steps, shared by its files; no other folder uses them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/text_extraction.h"
#include "engine/text/text_frame.h"
#include "engine/text/text_geometry.h"

namespace velumo::engine {

// The page's spans with non-empty text, in extraction order (text blocks only).
std::vector<TextSpan> _text_spans(pdf_page* page);
// The same from an extraction already made (with white space kept).
std::vector<TextSpan> _text_spans(const fz_stext_page* text);

// The steps these queries share, on spans and lines already extracted. The span and line tests
// take their arguments in the text's reading frame (text_frame.h), which for direction 0 is page
// space.
double _baseline(const TextSpan& span);
bool _same_baseline(const TextSpan& a, const TextSpan& b);
// Lines of every direction, in page space; within one direction sorted by baseline, then left edge.
std::vector<LineRecord> _visual_lines(const std::vector<TextSpan>& spans);
LineRecord _line_from_spans(std::vector<TextSpan> spans);
bool _same_paragraph(const LineRecord& candidate, const LineRecord& hit);
bool _baselines_follow(const LineRecord& a, const LineRecord& b);
// Two neighbouring spans of a line read with a space between them: a visible gap and no white
// space at the seam (producers set words apart by moving the pen).
bool _gap_reads_as_space(const TextSpan& left, const TextSpan& right);

// A line-end hyphen between a letter and a lower-case letter on the next line breaks one word.
bool _hyphen_breaks_word(const std::string& before, const std::string& after);

// The typography fields of a paragraph record (fonts, runs, words, alignment, indent, word space)
// from its member lines, given in the text's frame, top to bottom; word positions are measured
// from left, the paragraph's left edge in that frame, and page is the page's rectangle there.
// Returns the key (TextSpan::font_key) of each font of record.fonts, whose xref it leaves 0.
std::vector<std::uintptr_t> _read_typography(ParagraphRecord& record, const std::vector<LineRecord>& lines, double left,
                                             const Rect& page);
// Fills the fonts' xref: the page's font dictionaries (and those of its forms) MuPDF loaded as
// the fonts with these keys.
void _find_font_objects(pdf_page* page, ParagraphRecord& record, const std::vector<std::uintptr_t>& keys);

}  // namespace velumo::engine

namespace velumo::engine::detail {

inline TextSpan to_frame(const TextSpan& span, const TextFrame& frame) {
    TextSpan s = span;
    s.bbox = frame.to_frame(span.bbox);
    s.origin = frame.to_frame(span.origin);
    for (Point& p : s.origins)
        p = frame.to_frame(p);
    return s;
}

inline TextSpan to_page(const TextSpan& span, const TextFrame& frame) {
    TextSpan s = span;
    s.bbox = frame.to_page(span.bbox);
    s.origin = frame.to_page(span.origin);
    for (Point& p : s.origins)
        p = frame.to_page(p);
    return s;
}

inline LineRecord to_frame(const LineRecord& line, const TextFrame& frame) {
    LineRecord l = line;
    l.bbox = frame.to_frame(line.bbox);
    l.origin = frame.to_frame(line.origin);
    for (TextSpan& s : l.spans)
        s = to_frame(s, frame);
    return l;
}

inline LineRecord to_page(const LineRecord& line, const TextFrame& frame) {
    LineRecord l = line;
    l.bbox = frame.to_page(line.bbox);
    l.origin = frame.to_page(line.origin);
    for (TextSpan& s : l.spans)
        s = to_page(s, frame);
    return l;
}

// Index of the smallest rectangle containing the point; the first of equal areas wins.
template <class Items, class RectOf>
std::optional<std::size_t> smallest_containing(const Items& items, Point point, RectOf rect_of) {
    std::optional<std::size_t> best;
    double best_area = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Rect r = rect_of(items[i]);
        if (!r.contains(point))
            continue;
        const double area = r.width() * r.height();
        if (!best || area < best_area) {
            best = i;
            best_area = area;
        }
    }
    return best;
}

}  // namespace velumo::engine::detail
