/*
 * Turns page sizes in points into slots on the canvas. Paged views emit just the page or pair that
 * shows `current`, while continuous ones stack every page downwards, one or two to a row. Each
 * step advances by the slot's own whole-pixel width() or height(), not the scaled size, so gaps
 * stay exact at fractional zooms.
 */
#include "viewer/page_layout.h"

#include <algorithm>
#include <cmath>

namespace velumo::viewer {

namespace {

PageSlot place(int index, QSizeF size, double zoom, int x, int y) {
    PageSlot slot;
    slot.index = index;
    slot.x = x;
    slot.y = y;
    // Truncation, not rounding; width() and height() keep at least one pixel.
    slot.pdf_w = std::trunc(size.width() * zoom);
    slot.pdf_h = std::trunc(size.height() * zoom);
    return slot;
}

}  // namespace

FacingPair _facing_pair(int current, int count, bool cover) {
    if (count <= 0)
        return {};
    int left;
    if (cover) {
        if (current == 0)
            return {0, std::nullopt};
        // After the cover, rows start at odd indexes: page 4 belongs to the pair (3, 4), page 5 to
        // (5, 6).
        left = current % 2 == 1 ? current : current - 1;
    } else {
        left = current % 2 == 0 ? current : current - 1;
    }
    FacingPair pair{left, std::nullopt};
    // The last page may stand alone: 5 pages without a cover leave page 4 with no right partner.
    if (left + 1 < count)
        pair.right = left + 1;
    return pair;
}

std::vector<PageSlot> build_page_layout(std::span<const QSizeF> page_sizes, double zoom, bool facing, bool continuous,
                                        bool cover, bool gutter, int current) {
    std::vector<PageSlot> page_slots;
    if (page_sizes.empty())
        return page_slots;
    const int gap = page_gap(gutter);
    if (zoom == 0)
        zoom = 1.0;
    const int count = static_cast<int>(page_sizes.size());
    // The early return for no pages keeps the upper bound at 0 or more, as std::clamp requires.
    current = std::clamp(current, 0, count - 1);
    auto place_at = [&](int index, int x, int y) -> const PageSlot& {
        return page_slots.emplace_back(place(index, page_sizes[index], zoom, x, y));
    };

    if (!continuous) {
        if (!facing) {
            place_at(current, PAGE_MARGIN, PAGE_MARGIN);
            return page_slots;
        }
        const FacingPair pair = _facing_pair(current, count, cover);
        int x = PAGE_MARGIN;
        if (pair.left)
            x += place_at(*pair.left, x, PAGE_MARGIN).width() + gap;
        if (pair.right)
            place_at(*pair.right, x, PAGE_MARGIN);
        return page_slots;
    }

    page_slots.reserve(page_sizes.size());
    int y = PAGE_MARGIN;
    if (!facing) {
        for (int i = 0; i < count; ++i)
            y += place_at(i, PAGE_MARGIN, y).height() + gap;
        return page_slots;
    }
    int first = 0;
    if (cover) {
        y += place_at(0, PAGE_MARGIN, y).height() + gap;
        first = 1;
    }
    for (int left = first; left < count; left += 2) {
        const PageSlot& left_slot = place_at(left, PAGE_MARGIN, y);
        int row_height = left_slot.height();
        if (left + 1 < count) {
            const int right_x = PAGE_MARGIN + left_slot.width() + gap;
            row_height = std::max(row_height, place_at(left + 1, right_x, y).height());
        }
        // The taller page sets the row: heights 800 and 600 at y 12 with gap 6 put the next row at
        // 818.
        y += row_height + gap;
    }
    return page_slots;
}

}  // namespace velumo::viewer
