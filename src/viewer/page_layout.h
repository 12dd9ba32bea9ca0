#pragma once
// Where each page stands on the canvas: a pure function of the page sizes and the view switches.

#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

#include "viewer/page_slot.h"

namespace velumo::viewer {

// Left and top distance of the first page from the canvas corner, logical pixels.
inline constexpr int PAGE_MARGIN = 12;
// Distance between the pages of a facing pair and between rows; the fit commands use them too.
inline constexpr int PAGE_GAP = 6;
inline constexpr int GUTTER_GAP = 18;
// The canvas reaches this far beyond the right-most and bottom-most page edges.
inline constexpr int CANVAS_TRAILING_MARGIN = 24;

inline constexpr int page_gap(bool gutter) { return gutter ? GUTTER_GAP : PAGE_GAP; }

// The view turns pages by right angles, `degrees` (clockwise) taken to the nearest one.
inline constexpr int right_angle_of(int degrees) { return ((degrees % 360 + 360) % 360 + 45) / 90 % 4 * 90; }
// A page turned so is laid out with its width and height swapped (slots take the turned shape).
inline constexpr bool turned_across(int degrees) { return right_angle_of(degrees) % 180 == 90; }

struct FacingPair {
    std::optional<int> left;
    std::optional<int> right;
    friend bool operator==(const FacingPair&, const FacingPair&) = default;
};

// The spread showing `current`: (0, 1), (2, 3), ... or, with a cover, (0), (1, 2), (3, 4), ...
FacingPair _facing_pair(int current, int count, bool cover);

// page_sizes are in PDF points (rotation and crop box applied); zoom 0 counts as 1.0. `current`
// matters only when not continuous; it is clamped to the page range. Slots come in page order,
// with no page image and no overlays.
std::vector<PageSlot> build_page_layout(std::span<const QSizeF> page_sizes, double zoom, bool facing, bool continuous,
                                        bool cover, bool gutter, int current);

}  // namespace velumo::viewer
