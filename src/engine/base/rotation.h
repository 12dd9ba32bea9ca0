#pragma once
// Page rotation as MuPDF displays it.

namespace velumo::engine {

// MuPDF's own snapping of a /Rotate value to a quarter turn: 0, 90, 180 or 270.
constexpr int quarter_turn(int rotate) {
    int r = ((rotate % 360) + 360) % 360;
    r = 90 * ((r + 45) / 90);
    return r >= 360 ? 0 : r;
}

}  // namespace velumo::engine
