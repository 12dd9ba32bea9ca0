#pragma once
// The main window's size on the screen it opens on: 1280 × 820 where the screen has room for it
// and the window manager's frame, smaller where it has not (a 1280 × 800 laptop), so that the
// status bar, where every confirmation appears, is never below the screen's edge.

#include <QSize>

namespace velumo::app {

inline constexpr QSize kPreferredWindowSize{1280, 820};
inline constexpr QSize kPreferredMinimumSize{960, 640};
// What a window manager's frame (title bar and borders) may take around the window.
inline constexpr QSize kFrameAllowance{16, 48};

// The window's size within the screen's available area, frame included.
QSize first_window_size(const QSize& available);
// The minimum size, kept within the same area.
QSize minimum_window_size(const QSize& available);
// True when the preferred size and its frame do not fit: the window opens maximized, which the
// window manager fits to the screen exactly.
bool opens_maximized(const QSize& available);

}  // namespace velumo::app
