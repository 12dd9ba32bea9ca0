#pragma once
// How the user looks at the document: zoom, page-display switches, view rotation, theme and
// inversion, automatic scrolling, reading mode, full screen and the panels.

#include <QTimer>

#include "commands/command.h"
#include "view_settings.h"

class QAction;
class QKeyEvent;
class QLabel;

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

// The widgets the view switches drive: the view, the zoom label, the entries that show each
// switch's state, and the panels with the entries that show or hide them.
struct ViewParts {
    viewer::Viewer& viewer;
    QLabel& zoom_label;
    QAction& single_page;
    QAction& facing;
    QAction& cover;
    QAction& continuous;
    QAction& gutter;
    QAction& dark_ui;
    QAction& page_invert;
    QAction& auto_scroll;
    QWidget& thumb_wrap;
    QAction& show_thumbs;
    QWidget& side_panel;
    QAction& show_side;
    QWidget& quick_bar_host;
    QWidget& navigation_bar;
    QAction& show_toolbar;
    QWidget& doc_tabs;
    QAction& show_tabs;
};

class ViewCommands : public Command {
public:
    // The switches are read from and stored into `view`; full screen is the dialogs' parent's.
    ViewCommands(const CommandContext& context, const ViewParts& parts, ViewSettings& view);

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

    ViewParts parts_;
    ViewSettings& view_;
    bool reading_mode_ = false;
};

}  // namespace velumo::app
