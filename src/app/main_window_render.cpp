// The current tab's pages on screen: layout, page images through the cache, search tints,
// navigation, the lazily drawn thumbnails and the bookmark list.

#include <QApplication>
#include <QIcon>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include <iostream>
#include <set>

#include "core/brand.h"
#include "engine/document_info.h"
#include "engine/outline.h"
#include "engine/outline_edit.h"
#include "engine/page_render.h"
#include "main_window.h"
#include "thumbnail_list.h"
#include "qtutil.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {
// At this scale a page 595 units wide comes out about 95 pixels wide, which fits the 120 by 150
// item that refresh_thumbs reserves.
constexpr double kThumbnailScale = 0.16;
}

// Thumbnail icons stay on their list items, but without their ready marks refresh_one_thumb draws
// them again on its next pass.
void MainWindow::_clear_render_caches() {
    _page_cache.clear();
    _thumb_ready.clear();
}

// Rebuilds the whole layout from the page sizes, then draws only the pages in view. The viewer
// must have the new layout before it is asked which pages are visible.
void MainWindow::render_page() {
    if (!has_pages()) {
        viewer->show_empty();
        return;
    }
    std::vector<QSizeF> sizes;
    for (const auto& page : engine::page_geometry(session().doc()))
        sizes.emplace_back(page.width, page.height);
    viewer->set_document(viewer::build_page_layout(sizes, zoom(), view.facing_pages, view.continuous_scroll,
                                                   view.cover_page, view.show_gutter, page_index()),
                         zoom(), view.view_rotation);
    QList<int> visible = viewer->visible_page_indexes();
    // When the viewer reports nothing in view, the first slots, four at most, are drawn so that
    // the pages do not stay blank.
    if (visible.isEmpty()) {
        const auto& placed = viewer->canvas()->page_slots();
        for (std::size_t i = 0; i < placed.size() && i < 4; ++i)
            visible << placed[i].index;
    }
    _fill_visible_page_pixmaps(visible);
}

// Gives the page's image from the cache or draws and stores it. The result is empty when there are
// no pages, the index is out of range or the engine throws; callers must check it.
std::optional<QImage> MainWindow::_render_page_pixmap(int index) {
    if (!has_pages() || index < 0 || index >= session().doc().page_count())
        return std::nullopt;
    // The image is drawn in device pixels: zoom 1.5 on a screen with ratio 2 renders at 3.0. A
    // ratio below 1 counts as 1.
    const double ratio = std::max(1.0, devicePixelRatioF());
    // The key has to name whatever changes the picture; leaving out the zoom or the inversion, for
    // example, would bring back an image drawn under other settings.
    const auto key = PageCacheKey::make(session().doc().id(), index, zoom(), ratio, view.page_invert, session().dirty());
    if (auto cached = _page_cache.find(key))
        return cached;
    QImage image;
    try {
        image = qimage_from_pix(engine::render_page(session().doc(), index, zoom() * ratio));
    } catch (const std::exception& e) {
        // The slot keeps its page label; the reason goes where technical details go.
        std::cerr << "Sayfa " << index + 1 << " çizilemedi: " << e.what() << std::endl;
        return std::nullopt;
    }
    // Inverting comes before the insert, so a cached image is ready to show and must not be
    // inverted again.
    if (view.page_invert)
        image = invert_pixmap(QPixmap::fromImage(image)).toImage();
    _page_cache.insert(key, image);
    return image;
}

// Collects the search hits that lie on this page. The last value marks the current hit, compared
// by its position in the tab's full hit list and not by its place on the page.
QList<viewer::OverlayRecord> MainWindow::_page_overlays(int index) {
    QList<viewer::OverlayRecord> overlays;
    const auto& all = hits();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].page != index)
            continue;
        const Rect& r = all[i].rect;
        overlays.append({r.x0, r.y0, r.x1, r.y1, static_cast<int>(i) == hit_index()});
    }
    return overlays;
}

// A page that yields no image is skipped, and the rest are still filled.
void MainWindow::_fill_visible_page_pixmaps(const QList<int>& indexes) {
    for (int index : indexes)
        if (auto image = _render_page_pixmap(index))
            viewer->set_page_pixmap(index, *image, _page_overlays(index));
}

// Draws the pages that came into view and, in continuous mode, lets the current page follow the
// scrolling. The middle entry wins: for pages 3, 4 and 5 it is 4, and for two pages it is the
// second.
void MainWindow::_viewer_pages_visible(const QList<int>& indexes) {
    if (!has_pages())
        return;
    _fill_visible_page_pixmaps(indexes);
    if (view.continuous_scroll && !indexes.isEmpty()) {
        const int middle = indexes[indexes.size() / 2];
        if (middle != page_index()) {
            set_page_index(middle);
            {
                // Selecting the row with signals on could lead through _thumb_changed to go_page,
                // which would move the view while the user is scrolling it.
                QSignalBlocker block(thumbs);
                thumbs->setCurrentRow(middle);
            }
            update_chrome();
        }
    }
}

// The common route for page changes from thumbnails, bookmarks, search and stepping. An index
// outside the document is clamped to the first or last page.
void MainWindow::go_page(int index) {
    if (!has_pages())
        return;
    // An open edit is committed before the page count is read and the index moves, so both steps
    // see the document as the commit left it.
    _commit_open_line_edit();
    const int count = session().doc().page_count();
    set_page_index(std::clamp(index, 0, count - 1));
    clear_selection();
    if (view.continuous_scroll) {
        const auto& placed = viewer->canvas()->page_slots();
        // The existing layout can be reused only if its slots are exactly pages 0 to count - 1 in
        // order. Otherwise it is rebuilt, since the target page may have no slot to scroll to.
        bool all_pages = static_cast<int>(placed.size()) == count;
        for (std::size_t i = 0; all_pages && i < placed.size(); ++i)
            all_pages = placed[i].index == static_cast<int>(i);
        if (!all_pages)
            render_page();
        viewer->ensure_page_visible(page_index());
        QList<int> visible = viewer->visible_page_indexes();
        _fill_visible_page_pixmaps(visible.isEmpty() ? QList<int>{page_index()} : visible);
    } else {
        render_page();
        viewer->ensure_page_visible(page_index());
    }
    {
        // Without the blocker the row change could re-enter this method through _thumb_changed.
        QSignalBlocker block(thumbs);
        thumbs->setCurrentRow(page_index());
    }
    if (QListWidgetItem* item = thumbs->item(page_index()))
        thumbs->scrollToItem(item);
    _ensure_visible_thumbs();
    update_chrome();
}

// Stepping past either end stays on the first or last page, because go_page clamps the sum.
void MainWindow::step_page(int delta) { go_page(page_index() + delta); }

// Row changes caused by sorting, by a drag or by the list losing its current row (-1) must not
// turn the page.
void MainWindow::_thumb_changed(int row) {
    if (_sorting_pages || row < 0 || thumbs->dragging())
        return;
    go_page(row);
}

// Fills the list with numbered items that have no pictures yet, so a long document does not wait
// for every page to be drawn.
void MainWindow::refresh_thumbs() {
    _thumb_ready.clear();
    {
        // Clearing the list and choosing a row both change the current row; the blocker keeps that
        // from turning pages while the list is half built.
        QSignalBlocker block(thumbs);
        thumbs->clear();
        if (has_pages()) {
            const int count = session().doc().page_count();
            for (int i = 0; i < count; ++i) {
                auto* item = new QListWidgetItem(QString::number(i + 1));
                item->setData(Qt::UserRole, i);
                item->setSizeHint(QSize(120, 150));
                thumbs->addItem(item);
            }
            thumbs->setCurrentRow(page_index());
        }
    }
    // Runs once control is back in the event loop, when the list can lay out its new items; the
    // visible range is found by probing item positions.
    QTimer::singleShot(0, this, &MainWindow::_ensure_visible_thumbs);
}

// Returns a half-open row range with four spare rows on each side. With rows 10 to 15 of 100 in
// view it gives {6, 20}, meaning rows 6 to 19. If no item lies at the bottom probe, the last row
// is taken as twelve below the first.
std::pair<int, int> MainWindow::_visible_thumb_range() {
    const int count = thumbs->count();
    if (count == 0)
        return {0, 0};
    const QRect viewport = thumbs->viewport()->rect();
    // Probe inside the items: the list's spacing leaves an empty margin at its left edge.
    const int probe_x = thumbs->spacing() + 8;
    QListWidgetItem* top = thumbs->itemAt(probe_x, viewport.top() + 1);
    QListWidgetItem* bottom = thumbs->itemAt(probe_x, viewport.bottom() - 1);
    const int first = top ? thumbs->row(top) : 0;
    const int last = bottom ? thumbs->row(bottom) : std::min(first + 12, count - 1);
    return {std::max(0, first - 4), std::min(count, last + 5)};
}

void MainWindow::_ensure_visible_thumbs() {
    if (!has_pages() || thumbs->count() == 0)
        return;
    const auto [start, end] = _visible_thumb_range();
    const int count = session().doc().page_count();
    // The set merges the visible rows with the current page and two neighbours on each side, so
    // overlapping rows are handled once and the current page gets its picture even when scrolled
    // out of the list.
    std::set<int> rows;
    for (int row = start; row < end; ++row)
        rows.insert(row);
    for (int row = std::max(0, page_index() - 2); row <= std::min(count - 1, page_index() + 2); ++row)
        rows.insert(row);
    for (int row : rows)
        refresh_one_thumb(row);
}

void MainWindow::_thumbs_scrolled() { _ensure_visible_thumbs(); }

void MainWindow::refresh_one_thumb(int index) {
    if (!has_pages())
        return;
    QListWidgetItem* item = thumbs->item(index);
    if (!item || index >= session().doc().page_count())
        return;
    const QPair<quint64, int> ready{session().doc().id(), index};
    // Both tests are needed: the mark is dropped when the caches are cleared, and a rebuilt item
    // has no icon.
    if (_thumb_ready.contains(ready) && !item->icon().isNull())
        return;
    QImage image;
    try {
        image = qimage_from_pix(engine::render_page(session().doc(), index, kThumbnailScale));
    } catch (const std::exception& e) {
        std::cerr << "Küçük resim " << index + 1 << " çizilemedi: " << e.what() << std::endl;
        // No mark is set on failure, so a later pass tries this page again.
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    item->setIcon(QIcon(view.page_invert ? invert_pixmap(pixmap) : pixmap));
    _thumb_ready.insert(ready);
}

// Rows follow the order of the outline entries, one row for each; remove_bookmark relies on this
// when it passes a row to the engine.
void MainWindow::refresh_bookmarks() {
    bookmarks->clear();
    if (!session().has_document())
        return;
    std::vector<engine::OutlineEntry> entries;
    try {
        entries = engine::read_outline(session().doc());
    } catch (const std::exception& e) {
        std::cerr << "Yer imleri okunamadı: " << e.what() << std::endl;
        return;
    }
    for (const auto& e : entries) {
        // Four spaces for each level below the first: level 3 gets eight, level 1 none.
        QString indent(4 * std::max(0, e.level - 1), ' ');
        auto* item = new QListWidgetItem(indent + QString("%1   ·   %2").arg(QString::fromStdString(e.title)).arg(e.page));
        item->setData(Qt::UserRole, e.page);
        bookmarks->addItem(item);
    }
}

// The item holds a page number counted from 1, while go_page counts from 0.
void MainWindow::_open_bookmark(QListWidgetItem* item) { go_page(item->data(Qt::UserRole).toInt() - 1); }

void MainWindow::add_bookmark() {
    if (!require_doc())
        return;
    bool ok = false;
    const QString title = QInputDialog::getText(this, "Yer imi", "Başlık:", QLineEdit::Normal, QString(), &ok).trimmed();
    if (!ok || title.isEmpty())
        return;
    // Page and title are copied into the operation, so it does not depend on the dialog or on the
    // current page when it runs.
    const int page_number = page_index() + 1;
    const std::string text = title.toStdString();
    run_op("Yer imi eklendi", [text, page_number](mu::Document& doc) {
        engine::add_outline_entry(doc, text, page_number);
        return std::string();
    });
}

void MainWindow::remove_bookmark() {
    if (!require_doc())
        return;
    const auto selected = bookmarks->selectedItems();
    if (selected.isEmpty()) {
        QMessageBox::information(this, brand::APP_NAME, "Silinecek yer imini seçin.");
        return;
    }
    // The list row serves as the entry's position in the outline, so the list must be in step with
    // the document here.
    const int row = bookmarks->row(selected.first());
    run_op("Yer imi silindi", [row](mu::Document& doc) {
        engine::remove_outline_entry(doc, row);
        return std::string();
    });
}

}  // namespace velumo::app
