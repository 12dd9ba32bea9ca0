#pragma once
// How the user looks at the document: zoom, page-display switches, view rotation, theme and
// inversion, automatic scrolling, reading mode, full screen and the panels.

#include <QTimer>

#include "commands/window_command.h"

class QKeyEvent;

namespace velumo::app {

class ViewCommands : public WindowCommand {
public:
    ViewCommands(const CommandContext& context, MainWindow& window);

    void set_zoom(double value);
    void bump_zoom(int direction);
    void zoom_actual();
    void fit_page();
    void fit_width();
    void set_facing_pages(bool facing);
    void toggle_cover_page();
    void toggle_continuous();
    void toggle_gutter();
    void rotate_view(int delta, bool absolute = false);
    void apply_appearance();
    void toggle_dark_ui();
    void toggle_page_invert();
    void toggle_auto_scroll();
    void toggle_reading_mode();
    void toggle_fullscreen();
    void toggle_panels();  // a panel's show/hide entry changed
    // True when the key was the window's own (Escape leaves full screen).
    bool key_press(QKeyEvent* event);

    QTimer _auto_scroll;

private:
    void _auto_scroll_step();
    void _leave_fullscreen();
    void _apply_panel_visibility();
    void _fit(bool whole_page);
};

}  // namespace velumo::app
