/*
 * Fits the window's first and minimum sizes to the screen room left beside the frame.
 */
#include "window_size.h"

namespace velumo::app {

namespace {

// An area of 1280 × 800 leaves 1264 × 752; the floor keeps a tiny or empty area from giving a
// negative size.
QSize room_for_window(const QSize& available) { return (available - kFrameAllowance).expandedTo(QSize(320, 240)); }

}  // namespace

QSize first_window_size(const QSize& available) { return kPreferredWindowSize.boundedTo(room_for_window(available)); }

QSize minimum_window_size(const QSize& available) {
    return kPreferredMinimumSize.boundedTo(room_for_window(available));
}

bool opens_maximized(const QSize& available) {
    const QSize room = room_for_window(available);
    return room.width() < kPreferredWindowSize.width() || room.height() < kPreferredWindowSize.height();
}

}  // namespace velumo::app
