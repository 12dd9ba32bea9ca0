#pragma once
// The window-wide view switches, stored in the settings under these names.

namespace velumo::app {

struct ViewSettings {
    bool dark_ui = false;
    bool page_invert = false;
    bool facing_pages = false;
    bool continuous_scroll = true;
    bool cover_page = false;
    bool show_gutter = true;
    int view_rotation = 0;  // 0-359, clockwise
};

}  // namespace velumo::app
