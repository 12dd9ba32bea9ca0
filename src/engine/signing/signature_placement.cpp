/*
 * Finds a place for the signature box by trying rows from the bottom of the page upwards, three
 * columns in each. The page's content boxes, widened by CLEARANCE, are the obstacles, and the
 * first box that meets none of them and keeps EDGE from the page's sides is returned.
 */
#include "signature_placement.h"

#include <algorithm>

#include "engine/text/text_extraction.h"

namespace velumo::engine {

namespace {

constexpr double CLEARANCE = 6;
constexpr double EDGE = 24;
constexpr double ROW_STEP = 12;

// Strict comparisons, so boxes that merely touch do not meet.
bool meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

Rect box_at(double x, double bottom) { return {x, bottom - SIGNATURE_BOX_HEIGHT, x + SIGNATURE_BOX_WIDTH, bottom}; }

}  // namespace

// On a page of 595 by 842 the bottom is 800, so the box spans 72 to 292 across and 724 to 800
// down.
Rect usual_signature_box(const Rect& page) { return box_at(page.x0 + 72, page.y1 - 42); }

Rect free_signature_box(const mu::Document& doc, int page_index) {
    const Rect bounds = page_bounds(doc, page_index);
    const Rect usual = usual_signature_box(bounds);
    std::vector<Rect> taken;
    const double page_area = bounds.width() * bounds.height();
    for (const Rect& box : content_boxes(doc, page_index)) {
        // A page-sized background is no content to keep clear of.
        if (box.width() * box.height() < 0.5 * page_area)
            taken.push_back({box.x0 - CLEARANCE, box.y0 - CLEARANCE, box.x1 + CLEARANCE, box.y1 + CLEARANCE});
    }
    auto is_free = [&](const Rect& r) {
        const bool inside = r.x0 >= bounds.x0 + EDGE && r.x1 <= bounds.x1 - EDGE && r.y0 >= bounds.y0 + EDGE &&
                            r.y1 <= bounds.y1 - EDGE;
        return inside && std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return meets(r, t); });
    };
    const double columns[] = {usual.x0, bounds.x1 - 72 - SIGNATURE_BOX_WIDTH,
                              (bounds.x0 + bounds.x1 - SIGNATURE_BOX_WIDTH) / 2};
    // y grows downwards, so subtracting moves up. On that page the columns start at 72, 303 and
    // 187.5, and the last row has its bottom at 104.
    for (double bottom = usual.y1; bottom - SIGNATURE_BOX_HEIGHT >= bounds.y0 + EDGE; bottom -= ROW_STEP)
        for (double x : columns)
            if (const Rect r = box_at(x, bottom); is_free(r))
                return r;
    return usual;
}

}  // namespace velumo::engine
