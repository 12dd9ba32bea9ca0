#pragma once
// Helpers shared by the files of the text geometry layer; not part of the engine's interface.

#include <cstddef>
#include <optional>

#include "text_frame.h"
#include "text_geometry.h"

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
