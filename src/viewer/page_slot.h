#pragma once
// Records the viewer shares with the window: a placed page and the tints drawn over it.

#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>

namespace velumo::viewer {

// A rectangle tinted over a page, in page coordinates (PDF points, y down).
struct OverlayRecord {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool active = false;  // the current search hit
};

// One page placed on the canvas. Positions and sizes are canvas logical pixels; despite their
// names pdf_w and pdf_h are on-screen sizes (points x zoom, already truncated by the layout).
struct PageSlot {
    int index = 0;
    int x = 0;
    int y = 0;
    double pdf_w = 0;
    double pdf_h = 0;
    QImage pixmap;  // null until the window hands the rendered page in
    QList<OverlayRecord> overlays;

    int width() const { return std::max(1, static_cast<int>(pdf_w)); }
    int height() const { return std::max(1, static_cast<int>(pdf_h)); }
    QRect rect() const { return QRect(x, y, width(), height()); }
};

}  // namespace velumo::viewer
