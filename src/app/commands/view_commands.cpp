/*
 * Applies the user's viewing choices to the current tab's view, the shared ViewSettings and the
 * window's widgets. A stored switch goes into view_ and QSettings first, and then a signal asks
 * for a redraw or for new page pictures, so the listeners find the new value. Zoom, reading mode,
 * full screen and automatic scrolling are not written to the settings here.
 */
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

#include "controller/page_images.h"
#include "theme.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
// A factor, so that one step in and one step out cancel: 1.0 becomes 1.12 and then 1.0 again,
// unless a zoom limit cut one of them short.
constexpr double kZoomStep = 1.12;

void store_setting(const char* key, const QVariant& value) { QSettings().setValue(key, value); }

}  // namespace

ViewCommands::ViewCommands(const CommandContext& context, const ViewParts& parts, ViewSettings& view)
    : Command(context), parts_(parts), view_(view) {
    // With 2 scroll units a tick, 36 ms makes about 56 units a second.
    _auto_scroll.setInterval(36);
    connect(&_auto_scroll, &QTimer::timeout, this, guarded([this] { _auto_scroll_step(); }));
}

// The other zoom commands end here, so the limits hold for them too: 7.0 becomes 5.0. The label
// shows the limited value as a whole percentage and is updated even when there are no pages.
void ViewCommands::set_zoom(double value) {
    controller().view().zoom = std::clamp(value, kMinZoom, kMaxZoom);
    if (controller().has_pages())
        emit redraw_wanted();
    parts_.zoom_label.setText(QString::number(static_cast<long long>(std::nearbyint(controller().view().zoom * 100))) +
                              "%");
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
    // Turned across, the page's height lies along the screen's width: a 595 by 842 page is fitted
    // as 842 wide and 595 high.
    if (viewer::turned_across(view_.view_rotation))
        std::swap(page.width, page.height);
    viewer::Viewer* viewer = &parts_.viewer;
    QSize viewport = viewer->viewport()->size();
    // A page taller than the view brings the vertical scroll bar, which narrows the view.
    if (!viewer->verticalScrollBar()->isVisible())
        viewport.rwidth() -= viewer->verticalScrollBar()->sizeHint().width();
    const ViewSettings& view = view_;
    // Facing pages share the width, so two page widths and the gap between them have to fit. The
    // current page's width stands for both, even if its neighbour is wider.
    const int columns = view.facing_pages ? 2 : 1;
    const int gap = viewer::page_gap(view.show_gutter);
    const int margins = viewer::PAGE_MARGIN + viewer::CANVAS_TRAILING_MARGIN;
    const double width = std::max(200, viewport.width() - margins - (columns == 2 ? gap : 0));
    // With 1000 left after the margins and one 595 wide page this is 1.6806, cut to 1.68 below.
    // The lower bounds of 200 and 1.0 keep the result positive and finite for a tiny window or a
    // page without size. For a whole page the smaller of the two ratios wins, so both sides fit,
    // as long as set_zoom's limits do not change the result.
    double zoom = width / std::max(1.0, page.width * columns);
    if (whole_page)
        zoom = std::min(zoom, std::max(200, viewport.height() - margins) / std::max(1.0, page.height));
    // Truncated so that rounding the slot sizes cannot overflow the view by a pixel.
    set_zoom(std::floor(zoom * 1000) / 1000);
    // Asked for after the zoom, because a new zoom moves the tops of the pages.
    emit page_top_wanted(current);
}

void ViewCommands::fit_width() { _fit(false); }
void ViewCommands::fit_page() { _fit(true); }

void ViewCommands::set_facing_pages(bool facing) {
    view_.facing_pages = facing;
    store_setting("facing_pages", facing);
    // The two entries are set as opposites whichever one was used, and the cover entry can be used
    // only with facing pages.
    parts_.single_page.setChecked(!facing);
    parts_.facing.setChecked(facing);
    parts_.cover.setEnabled(facing);
    controller().images().clear();
    emit redraw_wanted();
    // The new layout moves the pages, so the current one is brought back into view after the
    // redraw request.
    parts_.viewer.ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_cover_page() {
    view_.cover_page = parts_.cover.isChecked();
    store_setting("cover_page", view_.cover_page);
    emit redraw_wanted();
    parts_.viewer.ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_continuous() {
    view_.continuous_scroll = parts_.continuous.isChecked();
    store_setting("continuous_scroll", view_.continuous_scroll);
    emit redraw_wanted();
    parts_.viewer.ensure_page_visible(controller().view().page_index);
}

void ViewCommands::toggle_gutter() {
    view_.show_gutter = parts_.gutter.isChecked();
    store_setting("show_gutter", view_.show_gutter);
    emit redraw_wanted();
}

void ViewCommands::rotate_view(int delta, bool absolute) {
    const int raw = absolute ? delta : view_.view_rotation + delta;
    // The % operator keeps the sign, so 360 is added before the second one: -90 gives 270, 450
    // gives 90, and the stored angle stays within 0 to 359.
    view_.view_rotation = ((raw % 360) + 360) % 360;
    store_setting("view_rotation", view_.view_rotation);
    // The pages take their turned shapes: the current page stays the one shown.
    emit redraw_wanted();
    if (controller().has_pages())
        emit page_top_wanted(controller().view().page_index);
}

void ViewCommands::apply_appearance() {
    qApp->setStyleSheet(view_.dark_ui ? DARK_STYLESHEET : STYLESHEET);
    if (view_.dark_ui)
        parts_.viewer.set_chrome_colors(VIEWPORT_BG_DARK, PAGE_BG_DARK, EMPTY_BG_DARK);
    else
        parts_.viewer.set_chrome_colors(VIEWPORT_BG_LIGHT, PAGE_BG_LIGHT, EMPTY_BG_LIGHT);
    emit pictures_stale();
}

void ViewCommands::toggle_dark_ui() {
    view_.dark_ui = parts_.dark_ui.isChecked();
    store_setting("dark_ui", view_.dark_ui);
    // The pages follow the theme both ways: leaving the dark theme must not leave them inverted.
    if (view_.page_invert != view_.dark_ui) {
        view_.page_invert = view_.dark_ui;
        parts_.page_invert.setChecked(view_.dark_ui);
        store_setting("page_invert", view_.dark_ui);
    }
    // Runs last, so that the pictures are declared stale only when both the theme and the
    // inversion have their new values.
    apply_appearance();
}

void ViewCommands::toggle_page_invert() {
    view_.page_invert = parts_.page_invert.isChecked();
    store_setting("page_invert", view_.page_invert);
    emit pictures_stale();
}

void ViewCommands::toggle_auto_scroll() {
    if (parts_.auto_scroll.isChecked()) {
        _auto_scroll.start();
        status("Otomatik kaydırma açık — durdurmak için menüden kapatın", 4000);
    } else {
        _auto_scroll.stop();
    }
}

void ViewCommands::_auto_scroll_step() {
    QScrollBar* bar = parts_.viewer.verticalScrollBar();
    // Also true at the first tick when everything fits in the view, as the bar then has no way to
    // go.
    if (bar->value() >= bar->maximum()) {
        // Unchecking the entry would otherwise signal a change as if the user had made it; the
        // timer is therefore stopped here directly.
        QSignalBlocker block(parts_.auto_scroll);
        parts_.auto_scroll.setChecked(false);
        _auto_scroll.stop();
        return;
    }
    bar->setValue(bar->value() + 2);
}

// A panel shows only outside reading mode and with its own entry checked. Reading mode leaves the
// entries alone, so ending it brings back the same panels, including changes made to the entries
// meanwhile. The quick bar and the navigation bar share one entry.
void ViewCommands::_apply_panel_visibility() {
    parts_.thumb_wrap.setVisible(!reading_mode_ && parts_.show_thumbs.isChecked());
    parts_.side_panel.setVisible(!reading_mode_ && parts_.show_side.isChecked());
    parts_.quick_bar_host.setVisible(!reading_mode_ && parts_.show_toolbar.isChecked());
    parts_.navigation_bar.setVisible(!reading_mode_ && parts_.show_toolbar.isChecked());
    parts_.doc_tabs.setVisible(!reading_mode_ && parts_.show_tabs.isChecked());
}

void ViewCommands::toggle_reading_mode() {
    reading_mode_ = !reading_mode_;
    _apply_panel_visibility();
    status(reading_mode_ ? "Okuma modu açık" : "Okuma modu kapalı", 2500);
}

void ViewCommands::toggle_panels() { _apply_panel_visibility(); }

// Full screen is laid over the window's state, so that leaving it gives back a maximized window
// maximized, where showNormal would shrink it to a size the screen may not hold.
void ViewCommands::toggle_fullscreen() {
    if (parent()->isFullScreen()) {
        _leave_fullscreen();
        status("Tam ekrandan çıkıldı", 2000);
    } else {
        parent()->setWindowState(parent()->windowState() | Qt::WindowFullScreen);
        status("Tam ekran — çıkmak için Ctrl+L veya Esc", 3000);
    }
}

void ViewCommands::_leave_fullscreen() { parent()->setWindowState(parent()->windowState() & ~Qt::WindowFullScreen); }

// Escape outside full screen, like other keys, gives false and is left to the caller.
bool ViewCommands::key_press(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && parent()->isFullScreen()) {
        _leave_fullscreen();
        return true;
    }
    return false;
}

}  // namespace velumo::app
