#pragma once
// The text layer's internal steps, shared by its files; no other folder uses them.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/text/text_extraction.h"
#include "engine/text/text_frame.h"
#include "engine/text/text_geometry.h"

namespace velumo::engine {

// The page's spans with non-empty text, in extraction order (text blocks only).
std::vector<TextSpan> _text_spans(pdf_page* page);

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

}  // namespace velumo::engine

namespace velumo::engine::detail {

inline LineRecord to_frame(const LineRecord& line, const TextFrame& frame) {
    LineRecord l = line;
    l.bbox = frame.to_frame(line.bbox);
    l.origin = frame.to_frame(line.origin);
    return l;
}

inline LineRecord to_page(const LineRecord& line, const TextFrame& frame) {
    LineRecord l = line;
    l.bbox = frame.to_page(line.bbox);
    l.origin = frame.to_page(line.origin);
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
