#pragma once
// A 2-D affine map in PDF's matrix convention: x' = a x + c y + e, y' = b x + d y + f.

#include <cmath>
#include <numbers>

#include "core/geometry.h"

namespace velumo::engine {

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This map followed by next.
    Affine then(const Affine& n) const {
        return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    Affine inverted() const {
        const double det = a * d - b * c;
        return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    }

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // A turn by degrees, clockwise on a page whose y axis points down. Quarter turns are exact.
    static Affine rotation(double degrees) {
        const double turns = degrees / 90.0;
        if (turns == std::round(turns)) {
            static constexpr double cosines[] = {1, 0, -1, 0};
            const int q = ((static_cast<int>(turns) % 4) + 4) % 4;
            const double cs = cosines[q], sn = cosines[(q + 3) % 4];
            return {cs, sn, -sn, cs, 0, 0};
        }
        const double r = degrees * std::numbers::pi / 180.0;
        return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    }
    static Affine rotation_about(Point pivot, double degrees) {
        return translation(-pivot.x, -pivot.y).then(rotation(degrees)).then(translation(pivot.x, pivot.y));
    }
    // Layout space (y down from the top) into a PDF space of the given height with y up, such as
    // a form XObject with /BBox [0 0 w height].
    static Affine flip_y(double height) { return {1, 0, 0, -1, 0, height}; }
};

}  // namespace velumo::engine
