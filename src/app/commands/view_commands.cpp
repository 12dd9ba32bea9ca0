#include "view_commands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>

#include <cmath>

#include "commands/render_commands.h"
#include "controller/page_images.h"
#include "main_window.h"
#include "theme.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
constexpr double kZoomStep = 1.12;

void store_setting(const char* key, const QVariant& value) { QSettings().setValue(key, value); }

}  // namespace

ViewCommands::ViewCommands(const CommandContext& context, MainWindow& window) : WindowCommand(context, window) {
    _auto_scroll.setInterval(36);
    connect(&_auto_scroll, &QTimer::timeout, this, guarded([this] { _auto_scroll_step(); }));
}

void ViewCommands::set_zoom(double value) {
    controller().view().zoom = std::clamp(value, kMinZoom, kMaxZoom);
    if (controller().has_pages())
        window().render->render_page();
    window().zoom_label->setText(QString::number(static_cast<long long>(std::nearbyint(controller().view().zoom * 100))) + "%");
}

void ViewCommands::bump_zoom(int direction) {
    set_zoom(controller().view().zoom * (direction > 0 ? kZoomStep : 1 / kZoomStep));
}

void ViewCommands::zoom_actual() { set_zoom(1.0); }

// The current page's width (or two of it side by side) against the viewport; fit_page also the
// height. The page then shows from its top, without a horizontal scroll bar.
void ViewCommands::_fit(bool whole_page) {
    if (!controller().has_pages())
        return;
    const int current = controller().view().page_index;
    PageSize page = controller().page_size(current);
    if (viewer::turned_across(window().view.view_rotation))
        std::swap(page.width, page.height);
    viewer::Viewer* viewer = window().viewer;
    QSize viewport = viewer->viewport()->size();
    // A page taller than the view brings the vertical scroll bar, which narrows the view.
    if (!viewer->verticalScrollBar()->isVisible())
        viewport.rwidth() -= viewer->verticalScrollBar()->sizeHint().width();
    const ViewSettings& view = window().view;
    const int columns = view.facing_pages ? 2 : 1;
    const int gap = viewer::page_gap(view.show_gutter);
    const int margins = viewer::PAGE_MARGIN + viewer::CANVAS_TRAILING_MARGIN;
    const double width = std::max(200, viewport.width() - margins - (columns == 2 ? gap : 0));
    double zoom = width / std::max(1.0, page.width * columns);
    if (whole_page)
        zoom = std::min(zoom, std::max(200, viewport.height() - margins) / std::max(1.0, page.height));
    // Truncated so that rounding the slot sizes cannot overflow the view by a pixel.
    set_zoom(std::floor(zoom * 1000) / 1000);
    window().render->show_page_top(current);
}

void ViewCommands::fit_width() { _fit(false); }
void ViewCommands::fit_page() { _fit(true); }

void ViewCommands::set_facing_pages(bool facing) {
    MainWindow& w = window();
    w.view.facing_pages = facing;
    store_setting("facing_pages", facing);
    w.single_page_action->setChecked(!facing);
    w.facing_action->setChecked(facing);
    w.cover_action->setEnabled(facing);
    controller().images().clear();
    w.render->render_page();
    w.viewer->ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_cover_page() {
    MainWindow& w = window();
    w.view.cover_page = w.cover_action->isChecked();
    store_setting("cover_page", w.view.cover_page);
    w.render->render_page();
    w.viewer->ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_continuous() {
    MainWindow& w = window();
    w.view.continuous_scroll = w.continuous_action->isChecked();
    store_setting("continuous_scroll", w.view.continuous_scroll);
    w.render->render_page();
    w.viewer->ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_gutter() {
    MainWindow& w = window();
    w.view.show_gutter = w.gutter_action->isChecked();
    store_setting("show_gutter", w.view.show_gutter);
    w.render->render_page();
}

void ViewCommands::rotate_view(int delta, bool absolute) {
    MainWindow& w = window();
    const int raw = absolute ? delta : w.view.view_rotation + delta;
    w.view.view_rotation = ((raw % 360) + 360) % 360;
    store_setting("view_rotation", w.view.view_rotation);
    // The pages take their turned shapes: the current page stays the one shown.
    w.render->render_page();
    if (controller().has_pages())
        w.render->show_page_top(controller().view().page_index);
}

void ViewCommands::apply_appearance() {
    MainWindow& w = window();
    qApp->setStyleSheet(w.view.dark_ui ? DARK_STYLESHEET : STYLESHEET);
    if (w.view.dark_ui)
        w.viewer->set_chrome_colors(VIEWPORT_BG_DARK, PAGE_BG_DARK, EMPTY_BG_DARK);
    else
        w.viewer->set_chrome_colors(VIEWPORT_BG_LIGHT, PAGE_BG_LIGHT, EMPTY_BG_LIGHT);
    w.render->_clear_render_caches();
    w.render->render_page();
    w.render->_ensure_visible_thumbs();
}

void ViewCommands::toggle_dark_ui() {
    MainWindow& w = window();
    w.view.dark_ui = w.dark_ui_action->isChecked();
    store_setting("dark_ui", w.view.dark_ui);
    // The pages follow the theme both ways: leaving the dark theme must not leave them inverted.
    if (w.view.page_invert != w.view.dark_ui) {
        w.view.page_invert = w.view.dark_ui;
        w.page_invert_action->setChecked(w.view.dark_ui);
        store_setting("page_invert", w.view.dark_ui);
    }
    apply_appearance();
}

void ViewCommands::toggle_page_invert() {
    MainWindow& w = window();
    w.view.page_invert = w.page_invert_action->isChecked();
    store_setting("page_invert", w.view.page_invert);
    w.render->_clear_render_caches();
    w.render->render_page();
    w.render->_ensure_visible_thumbs();
}

void ViewCommands::toggle_auto_scroll() {
    if (window().auto_scroll_action->isChecked()) {
        _auto_scroll.start();
        status("Otomatik kaydırma açık — durdurmak için menüden kapatın", 4000);
    } else {
        _auto_scroll.stop();
    }
}

void ViewCommands::_auto_scroll_step() {
    QScrollBar* bar = window().viewer->verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        QSignalBlocker block(window().auto_scroll_action);
        window().auto_scroll_action->setChecked(false);
        _auto_scroll.stop();
        return;
    }
    bar->setValue(bar->value() + 2);
}

void ViewCommands::_apply_panel_visibility() {
    MainWindow& w = window();
    w.thumb_wrap->setVisible(!w.reading_mode && w.show_thumbs_action->isChecked());
    w.side_panel->setVisible(!w.reading_mode && w.show_side_action->isChecked());
    w.quick_bar_host->setVisible(!w.reading_mode && w.show_toolbar_action->isChecked());
    w.navigation_bar->setVisible(!w.reading_mode && w.show_toolbar_action->isChecked());
    w.doc_tabs->setVisible(!w.reading_mode && w.show_tabs_action->isChecked());
}

void ViewCommands::toggle_reading_mode() {
    window().reading_mode = !window().reading_mode;
    _apply_panel_visibility();
    status(window().reading_mode ? "Okuma modu açık" : "Okuma modu kapalı", 2500);
}

void ViewCommands::toggle_panels() { _apply_panel_visibility(); }

// Full screen is laid over the window's state, so that leaving it gives back a maximized window
// maximized, where showNormal would shrink it to a size the screen may not hold.
void ViewCommands::toggle_fullscreen() {
    if (window().isFullScreen()) {
        _leave_fullscreen();
        status("Tam ekrandan çıkıldı", 2000);
    } else {
        window().setWindowState(window().windowState() | Qt::WindowFullScreen);
        status("Tam ekran — çıkmak için Ctrl+L veya Esc", 3000);
    }
}

void ViewCommands::_leave_fullscreen() { window().setWindowState(window().windowState() & ~Qt::WindowFullScreen); }

bool ViewCommands::key_press(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && window().isFullScreen()) {
        _leave_fullscreen();
        return true;
    }
    return false;
}

}  // namespace velumo::app
