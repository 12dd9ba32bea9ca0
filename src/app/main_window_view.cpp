// How the user looks at the document: zoom, page-display switches, view rotation, theme and
// inversion, automatic scrolling, reading mode, full screen and the panels.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>

#include <cmath>

#include "engine/document_info.h"
#include "main_window.h"
#include "thumbnail_list.h"
#include "theme.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {
// Bounds for each zoom request, including the fitted ones: 0.25 shows as 25% and 5.0 as 500%.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
// Zooming multiplies or divides by this factor, so a step in and a step out cancel unless a bound
// cuts one short.
constexpr double kZoomStep = 1.12;
}  // namespace

// QSettings without arguments takes its location from the application and organization names,
// which must be set before this is called.
void MainWindow::_store_setting(const char* key, const QVariant& value) { QSettings().setValue(key, value); }

// Clamps before storing, so the label shows the zoom in effect and not the one asked for. Without
// pages the value is still kept for the tab.
void MainWindow::set_zoom(double value) {
    current_doc().zoom = std::clamp(value, kMinZoom, kMaxZoom);
    if (has_pages())
        render_page();
    zoom_label->setText(QString::number(static_cast<long long>(std::nearbyint(zoom() * 100))) + "%");
}

void MainWindow::bump_zoom(int direction) { set_zoom(zoom() * (direction > 0 ? kZoomStep : 1 / kZoomStep)); }

void MainWindow::zoom_actual() { set_zoom(1.0); }

// The current page's width (or two of it side by side) against the viewport; fit_page also the height.
static double fitted_zoom(const engine::PageGeometry& page, const QSize& viewport, const ViewSettings& view,
                          bool whole_page) {
    const int columns = view.facing_pages ? 2 : 1;
    const int gap = viewer::page_gap(view.show_gutter);
    // The gap counts only between two columns. A viewport 1000 wide leaves 968, so a single page
    // 595 wide gets about 1.63. The floor of 200 keeps the zoom positive in a tiny window, and the
    // divisor of at least 1 prevents division by zero.
    const double width = std::max(200, viewport.width() - 32 - (columns == 2 ? gap : 0));
    const double by_width = width / std::max(1.0, page.width * columns);
    if (!whole_page)
        return by_width;
    const double height = std::max(200, viewport.height() - 32);
    // The tighter side decides, so that neither width nor height is cut off.
    return std::min(by_width, height / std::max(1.0, page.height));
}

void MainWindow::fit_width() {
    if (!has_pages())
        return;
    set_zoom(fitted_zoom(engine::page_geometry(session().doc(), page_index()), viewer->viewport()->size(), view, false));
}

void MainWindow::fit_page() {
    if (!has_pages())
        return;
    set_zoom(fitted_zoom(engine::page_geometry(session().doc(), page_index()), viewer->viewport()->size(), view, true));
}

// The two layout actions are kept opposite to each other, and the cover choice is open only with
// facing pages.
void MainWindow::set_facing_pages(bool facing) {
    view.facing_pages = facing;
    _store_setting("facing_pages", facing);
    single_page_action->setChecked(!facing);
    facing_action->setChecked(facing);
    cover_action->setEnabled(facing);
    _page_cache.clear();
    render_page();
    viewer->ensure_page_visible(page_index());
}

void MainWindow::toggle_cover_page() {
    // The action holds the new state by the time this runs; the view setting and the stored
    // setting are copied from it.
    view.cover_page = cover_action->isChecked();
    _store_setting("cover_page", view.cover_page);
    render_page();
    viewer->ensure_page_visible(page_index());
}

void MainWindow::toggle_continuous() {
    view.continuous_scroll = continuous_action->isChecked();
    _store_setting("continuous_scroll", view.continuous_scroll);
    render_page();
    viewer->ensure_page_visible(page_index());
}

void MainWindow::toggle_gutter() {
    view.show_gutter = gutter_action->isChecked();
    _store_setting("show_gutter", view.show_gutter);
    render_page();
}

void MainWindow::rotate_view(int delta, bool absolute) {
    const int raw = absolute ? delta : view.view_rotation + delta;
    // The remainder keeps the sign in C++, so 360 is added before the second one: turning from 0
    // by -90 gives 270, and 450 gives 90. The stored angle stays within 0 to 359.
    view.view_rotation = ((raw % 360) + 360) % 360;
    _store_setting("view_rotation", view.view_rotation);
    render_page();
}

// Applies the stylesheet and the viewer colours, then redraws pages and thumbnails from cleared
// caches, so that a change of inversion made just before also takes effect.
void MainWindow::apply_appearance() {
    qApp->setStyleSheet(view.dark_ui ? DARK_STYLESHEET : STYLESHEET);
    if (view.dark_ui)
        viewer->set_chrome_colors(VIEWPORT_BG_DARK, PAGE_BG_DARK, EMPTY_BG_DARK);
    else
        viewer->set_chrome_colors(VIEWPORT_BG_LIGHT, PAGE_BG_LIGHT, EMPTY_BG_LIGHT);
    _clear_render_caches();
    if (has_pages())
        render_page();
    else
        viewer->show_empty();
    _ensure_visible_thumbs();
}

void MainWindow::toggle_dark_ui() {
    view.dark_ui = dark_ui_action->isChecked();
    _store_setting("dark_ui", view.dark_ui);
    // Turning the dark interface on also turns page inversion on. Turning it off leaves inversion
    // as it is, so the user can end it separately.
    if (view.dark_ui && !view.page_invert) {
        view.page_invert = true;
        page_invert_action->setChecked(true);
        _store_setting("page_invert", true);
    }
    apply_appearance();
}

void MainWindow::toggle_page_invert() {
    view.page_invert = page_invert_action->isChecked();
    _store_setting("page_invert", view.page_invert);
    // Thumbnail marks do not record the inversion, so without clearing them the old icons would
    // count as finished.
    _clear_render_caches();
    render_page();
    _ensure_visible_thumbs();
}

void MainWindow::toggle_auto_scroll() {
    if (auto_scroll_action->isChecked()) {
        _auto_scroll.start();
        _show_status("Otomatik kaydırma açık — durdurmak için menüden kapatın", 4000);
    } else {
        _auto_scroll.stop();
    }
}

// One timer tick moves the view by two scroll bar units until the end is reached.
void MainWindow::_auto_scroll_step() {
    QScrollBar* bar = viewer->verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        // The check mark is cleared with signals blocked, so the timer has to be stopped here
        // directly.
        QSignalBlocker block(auto_scroll_action);
        auto_scroll_action->setChecked(false);
        _auto_scroll.stop();
        return;
    }
    bar->setValue(bar->value() + 2);
}

// Reading mode hides the panels without touching their check marks, so leaving it brings back
// exactly the panels that were chosen.
void MainWindow::_apply_panel_visibility() {
    thumb_wrap->setVisible(!reading_mode && show_thumbs_action->isChecked());
    side_panel->setVisible(!reading_mode && show_side_action->isChecked());
    quick_bar_host->setVisible(!reading_mode && show_toolbar_action->isChecked());
    doc_tabs->setVisible(!reading_mode && show_tabs_action->isChecked());
}

void MainWindow::toggle_reading_mode() {
    reading_mode = !reading_mode;
    _apply_panel_visibility();
    _show_status(reading_mode ? "Okuma modu açık" : "Okuma modu kapalı", 2500);
}

void MainWindow::toggle_thumbs_panel() { _apply_panel_visibility(); }
void MainWindow::toggle_side_panel() { _apply_panel_visibility(); }
void MainWindow::toggle_toolbar() { _apply_panel_visibility(); }
void MainWindow::toggle_doc_tabs() { _apply_panel_visibility(); }

void MainWindow::toggle_fullscreen() {
    if (isFullScreen()) {
        showNormal();
        _show_status("Tam ekrandan çıkıldı", 2000);
    } else {
        showFullScreen();
        _show_status("Tam ekran — çıkmak için Ctrl+L veya Esc", 3000);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only in full screen; otherwise it goes on to the base class like other keys.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        showNormal();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace velumo::app
