#pragma once
// The text layer's internal steps, shared by its files; no other folder uses them.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/text/page_lines.h"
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
// Whether a line's text has a space between two neighbouring spans (left before right).
bool _gap_reads_as_space(const TextSpan& left, const TextSpan& right);
// Lines of every direction, in page space; within one direction sorted by baseline, then left edge.
std::vector<LineRecord> _visual_lines(const std::vector<TextSpan>& spans);
// _visual_lines with each line's spans.
std::vector<SpannedLine> _spanned_lines(const std::vector<TextSpan>& spans);
LineRecord _line_from_spans(std::vector<TextSpan> spans);
bool _same_paragraph(const LineRecord& candidate, const LineRecord& hit);
bool _baselines_follow(const LineRecord& a, const LineRecord& b);

}  // namespace velumo::engine

namespace velumo::engine::detail {

// A line or a span turned into the frame, or back into page space.
template <class Item>
Item to_frame(const Item& item, const TextFrame& frame) {
    Item turned = item;
    turned.bbox = frame.to_frame(item.bbox);
    turned.origin = frame.to_frame(item.origin);
    return turned;
}

template <class Item>
Item to_page(const Item& item, const TextFrame& frame) {
    Item turned = item;
    turned.bbox = frame.to_page(item.bbox);
    turned.origin = frame.to_page(item.origin);
    return turned;
}

inline SpannedLine to_frame(SpannedLine line, const TextFrame& frame) {
    line.line = to_frame(line.line, frame);
    for (TextSpan& span : line.spans)
        span = to_frame(span, frame);
    return line;
}

inline SpannedLine to_page(SpannedLine line, const TextFrame& frame) {
    line.line = to_page(line.line, frame);
    for (TextSpan& span : line.spans)
        span = to_page(span, frame);
    return line;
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
