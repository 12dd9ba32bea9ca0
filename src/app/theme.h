#pragma once
// The program's look: the light and the dark application style sheet, and the viewer colours
// that style sheets cannot reach because the canvas paints itself. Colours are colour texts.

#include <QString>

namespace velumo::app {

// Set during static initialisation; read them only once main() runs.
extern const QString STYLESHEET;
extern const QString DARK_STYLESHEET;

// The canvas behind the pages, and the empty canvas.
inline constexpr const char* EMPTY_BG_LIGHT = "#d5d8de";
inline constexpr const char* EMPTY_BG_DARK = "#2a3038";
// The scroll area around the canvas: the same tone, so that a canvas narrower than the view
// does not show as a band of another colour.
inline constexpr const char* VIEWPORT_BG_LIGHT = EMPTY_BG_LIGHT;
inline constexpr const char* VIEWPORT_BG_DARK = EMPTY_BG_DARK;
// A page rectangle before or under its image.
inline constexpr const char* PAGE_BG_LIGHT = "white";
inline constexpr const char* PAGE_BG_DARK = "#1a1d23";

}  // namespace velumo::app
