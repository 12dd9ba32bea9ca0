#pragma once
// Plain geometry records of the engine: page-space points in PDF points, y downwards.

#include <algorithm>
#include <array>

namespace velumo {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// (x0, y0, x1, y1). Empty when x0 >= x1 or y0 >= y1.
struct Rect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    double area() const { return is_empty() ? 0 : width() * height(); }
    bool is_empty() const { return x0 >= x1 || y0 >= y1; }
    Rect normalized() const { return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}; }
    Rect united(const Rect& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Rect intersected(const Rect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // MuPDF's point-in-rectangle test: left and top edges inside, right and bottom outside.
    bool contains(const Point& p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    // Overlap needs an intersection of positive area; touching rectangles do not overlap.
    bool overlaps(const Rect& o) const { return !intersected(o).is_empty(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// RGB, each channel 0-1.
using Rgb = std::array<double, 3>;

}  // namespace velumo
