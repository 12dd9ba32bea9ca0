/*
 * Reduces the coordinate options to points and compares them with the enlarged page, before
 * checked_page returns its index.
 */
#include "page_coordinates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "output.h"

namespace velumo::cli {

namespace {

// Two opposite corners are enough for a rectangle: if both lie inside the allowed area, so does
// all of it.
std::vector<Point> points_of(const Args& args, std::string_view option) {
    if (option == "rect") {
        const Rect r = args.rect(option);
        return {{r.x0, r.y0}, {r.x1, r.y1}};
    }
    if (option == "at")
        return {args.point(option)};
    return args.points(option);
}

std::string text_of(const Rect& r) {
    return format_number(r.x0) + "," + format_number(r.y0) + "," + format_number(r.x1) + "," + format_number(r.y1);
}

}  // namespace

void check_on_page(const Args& args, const Rect& bounds) {
    // A 595 × 842 page at the origin gets a margin of 842, so x may run from -842 to 1437 and y
    // from -842 to 1684.
    const double margin = std::max(bounds.width(), bounds.height());
    const Rect allowed{bounds.x0 - margin, bounds.y0 - margin, bounds.x1 + margin, bounds.y1 + margin};
    for (std::string_view option : {"rect", "at", "points"}) {
        if (!args.value(option))
            continue;
        for (const Point& p : points_of(args, option))
            if (p.x < allowed.x0 || p.x > allowed.x1 || p.y < allowed.y0 || p.y > allowed.y1)
                throw UsageError("--" + std::string(option) + " sayfanın çok dışında: " + *args.value(option) +
                                 " (sayfa: " + text_of(bounds) + ").");
    }
}

}  // namespace velumo::cli
