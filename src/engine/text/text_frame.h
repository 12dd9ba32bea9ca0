#pragma once
// The reading frame of a run of text. Text on a displayed page may run in any of four directions:
// a page with /Rotate whose content was not turned with it shows its text sideways. The line and
// paragraph rules are written for text that runs to the right with lines following downwards; a
// TextFrame turns page space about the origin so that the text's own direction becomes that, and
// back. Direction 0 is page space itself.

#include <cmath>

#include "core/geometry.h"

namespace velumo::engine {

// Degrees clockwise on the displayed page in which text runs: 0, 90, 180 or 270.
inline int quantized_direction(double dx, double dy) {
    if (std::fabs(dx) >= std::fabs(dy))
        return dx >= 0 ? 0 : 180;
    return dy > 0 ? 90 : 270;
}

struct TextFrame {
    int direction = 0;

    Point to_frame(Point p) const {
        switch (direction) {
        case 90:
            return {p.y, -p.x};
        case 180:
            return {-p.x, -p.y};
        case 270:
            return {-p.y, p.x};
        default:
            return p;
        }
    }
    Point to_page(Point p) const {
        switch (direction) {
        case 90:
            return {-p.y, p.x};
        case 180:
            return {-p.x, -p.y};
        case 270:
            return {p.y, -p.x};
        default:
            return p;
        }
    }
    Rect to_frame(const Rect& r) const { return span_of(to_frame(Point{r.x0, r.y0}), to_frame(Point{r.x1, r.y1})); }
    Rect to_page(const Rect& r) const { return span_of(to_page(Point{r.x0, r.y0}), to_page(Point{r.x1, r.y1})); }

    // A frame y (how far down lines have come) as the page coordinate on that axis, and back: the
    // page y for 0 and 180, the page x for 90 and 270. The map is its own inverse.
    double y_to_page(double y) const { return (direction == 90 || direction == 180) ? -y : y; }
    double y_to_frame(double coordinate) const { return y_to_page(coordinate); }

private:
    static Rect span_of(Point a, Point b) { return Rect{a.x, a.y, b.x, b.y}.normalized(); }
};

}  // namespace velumo::engine
