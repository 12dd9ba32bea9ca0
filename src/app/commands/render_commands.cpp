/*
 * Keeps the pages, the thumbnail list and the current page index in step. render_page builds the
 * layout and fills in page images; go_page moves the index, scrolls the viewer and selects the
 * matching row, while scroll reports travel the other way and move the index after the view.
 * Signal blockers and the navigation marks keep these two directions from feeding each other.
 * Thumbnails are drawn for the rows near the view and the current page, then distant icons are
 * dropped once their bytes pass the budget.
 */
#include "render_commands.h"

#include <QIcon>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <set>

#include "controller/page_images.h"
#include "thumbnail_list.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::app {

// Icons stay on screen until they are redrawn: without its ready entry, a row fails the check in
// refresh_one_thumb and gets a new image the next time it is asked for.
void RenderCommands::_clear_render_caches() {
    controller().images().clear();
    _thumb_ready.clear();
}

void RenderCommands::render_page() {
    viewer::Viewer* viewer = &viewer_;
    if (!controller().has_pages()) {
        viewer->show_empty();
        return;
    }
    const ViewSettings& view = view_;
    // A view turned by a right angle lays the pages out in their turned shapes.
    const bool across = viewer::turned_across(view.view_rotation);
    // Width and height trade places in a view turned sideways: a 595 by 842 page is laid out as
    // 842 by 595. The viewer gets the rotation separately.
    std::vector<QSizeF> sizes;
    for (const PageSize& page : controller().page_sizes())
        sizes.emplace_back(across ? page.height : page.width, across ? page.width : page.height);
    const TabView& tab = controller().view();
    viewer->set_document(viewer::build_page_layout(sizes, tab.zoom, view.facing_pages, view.continuous_scroll,
                                                   view.cover_page, view.show_gutter, tab.page_index),
                         tab.zoom, view.view_rotation);
    // The viewer may report no visible page right after a new layout; the first four slots at most
    // are then drawn, so that the view does not stay blank.
    QList<int> visible = viewer->visible_page_indexes();
    if (visible.isEmpty()) {
        const auto& placed = viewer->canvas()->page_slots();
        for (std::size_t i = 0; i < placed.size() && i < 4; ++i)
            visible << placed[i].index;
    }
    _fill_visible_page_pixmaps(visible);
}

QList<viewer::OverlayRecord> RenderCommands::_page_overlays(int index) {
    QList<viewer::OverlayRecord> overlays;
    const TabView& tab = controller().view();
    // The index runs over the tab's whole hit list, not over this page's hits, because hit_index
    // counts that way; the one equal to it is flagged as current.
    for (std::size_t i = 0; i < tab.hits.size(); ++i) {
        if (tab.hits[i].page != index)
            continue;
        const Rect& r = tab.hits[i].rect;
        overlays.append({r.x0, r.y0, r.x1, r.y1, static_cast<int>(i) == tab.hit_index});
    }
    return overlays;
}

void RenderCommands::_fill_visible_page_pixmaps(const QList<int>& indexes) {
    // The ratio never falls below 1, so images are not requested coarser than the zoom asks for. A
    // page whose image cannot be had is skipped and keeps what it shows.
    const double ratio = std::max(1.0, parent()->devicePixelRatioF());
    const double zoom = controller().view().zoom;
    for (int index : indexes)
        if (auto image = controller().images().page_image(index, zoom, ratio, view_.page_invert))
            viewer_.set_page_pixmap(index, *image, _page_overlays(index));
}

std::pair<int, int> RenderCommands::_scroll_position() {
    return {viewer_.horizontalScrollBar()->value(), viewer_.verticalScrollBar()->value()};
}

// In continuous mode the current page follows the scroll: the page filling most of the view.
// The report a navigation causes leaves the page navigated to.
void RenderCommands::_viewer_pages_visible(const QList<int>& indexes) {
    if (!controller().has_pages())
        return;
    _fill_visible_page_pixmaps(indexes);
    if (!view_.continuous_scroll || indexes.isEmpty())
        return;
    TabView& tab = controller().view();
    // Two guards cover a navigation: _navigating catches reports sent during the scrolling, and
    // the remembered scroll position catches those that arrive later with the view unmoved.
    // Without them, going to a short last page that cannot reach the top of the view could make
    // the page before it current again.
    if (_navigating || tab.navigated_scroll == _scroll_position())
        return;
    // The view has really moved, so the mark is dropped; otherwise scrolling back to that exact
    // position later would be taken for the navigation.
    tab.navigated_scroll.reset();
    const std::optional<int> shown = viewer_.page_filling_view();
    if (!shown || *shown == tab.page_index)
        return;
    tab.page_index = *shown;
    {
        // With signals on, selecting the row could come back through _thumb_changed to go_page and
        // jerk the view to the page's top in the middle of a scroll.
        QSignalBlocker block(thumbs_);
        thumbs_.setCurrentRow(*shown);
    }
    emit chrome_stale();
}

void RenderCommands::show_page_top(int page) {
    viewer::Viewer* viewer = &viewer_;
    {
        // Restored to its former value at the end of the block, even if the viewer throws. The
        // scroll position is read after that, once the view has arrived.
        QScopedValueRollback navigating(_navigating, true);
        viewer->show_page_top(page);
    }
    controller().view().navigated_scroll = _scroll_position();
    QList<int> visible = viewer->visible_page_indexes();
    _fill_visible_page_pixmaps(visible.isEmpty() ? QList<int>{page} : visible);
}

void RenderCommands::go_page(int index) {
    if (!controller().has_pages())
        return;
    viewer::Viewer* viewer = &viewer_;
    // An open line edit belongs to the page being left, so it is committed before page_index
    // changes.
    viewer->commit_line_edit();
    const int count = controller().page_count();
    int& page = controller().view().page_index;
    // page refers to the tab's own index, so this assignment is the navigation itself.
    // Out-of-range requests stop at the ends: with 10 pages, 12 becomes 9 and -1 becomes 0. The
    // early return above guarantees at least one page, which clamp needs.
    page = std::clamp(index, 0, count - 1);
    emit selection_stale();
    if (view_.continuous_scroll) {
        const auto& placed = viewer->canvas()->page_slots();
        // In continuous mode the existing layout is reused when its slots are exactly pages 0 to
        // count - 1 in order, and scrolling is enough. A layout from the paged mode or from
        // another page count fails this test and is rebuilt. The paged mode lays out afresh for
        // each page.
        bool all_pages = static_cast<int>(placed.size()) == count;
        for (std::size_t i = 0; all_pages && i < placed.size(); ++i)
            all_pages = placed[i].index == static_cast<int>(i);
        if (!all_pages)
            render_page();
    } else {
        render_page();
    }
    show_page_top(page);
    ThumbnailList* thumbs = &thumbs_;
    {
        QSignalBlocker block(thumbs);
        thumbs->setCurrentRow(page);
    }
    if (QListWidgetItem* item = thumbs->item(page))
        thumbs->scrollToItem(item);
    _ensure_visible_thumbs();
    emit chrome_stale();
}

void RenderCommands::step_page(int delta) { go_page(controller().view().page_index + delta); }

void RenderCommands::_thumb_changed(int row) {
    // The row is -1 when the list has no current item, and during a drag the selection moves
    // without a wish to navigate.
    if (row < 0 || thumbs_.dragging())
        return;
    go_page(row);
}

void RenderCommands::refresh_thumbs() {
    // The three records describe icons on items that are about to be deleted, so they are reset
    // together; a stale byte count would make release_far_thumbs drop icons too early.
    _thumb_ready.clear();
    _thumb_icons.clear();
    _thumb_bytes = 0;
    ThumbnailList* thumbs = &thumbs_;
    {
        QSignalBlocker block(thumbs);
        thumbs->clear();
        if (controller().has_pages()) {
            const int count = controller().page_count();
            for (int i = 0; i < count; ++i) {
                // The label counts from 1, while the item's data keeps the page index from 0.
                auto* item = new QListWidgetItem(QString::number(i + 1));
                item->setData(Qt::UserRole, i);
                item->setSizeHint(QSize(120, 150));
                thumbs->addItem(item);
            }
            thumbs->setCurrentRow(controller().view().page_index);
        }
    }
    // Deferred to the event loop so that the list can lay out its new items first; the range is
    // found by probing item positions.
    QTimer::singleShot(0, this, guarded([this] { _ensure_visible_thumbs(); }));
}

std::pair<int, int> RenderCommands::_visible_thumb_range() {
    ThumbnailList* thumbs = &thumbs_;
    const int count = thumbs->count();
    if (count == 0)
        return {0, 0};
    const QRect viewport = thumbs->viewport()->rect();
    // Probe inside the items: the list's spacing leaves an empty margin around each, and an item
    // scrolled to the top starts below it.
    const int margin = thumbs->spacing() + 1;
    const int probe_x = thumbs->spacing() + 8;
    QListWidgetItem* top = thumbs->itemAt(probe_x, viewport.top() + margin);
    QListWidgetItem* bottom = thumbs->itemAt(probe_x, viewport.bottom() - margin);
    // Returns a half-open range with four spare rows on either side: rows 10 to 15 in view give
    // {6, 20}, meaning 6 to 19. When nothing lies under the lower probe, as in a list shorter than
    // its viewport, twelve rows past the first are assumed, cut at the last row.
    const int first = top ? thumbs->row(top) : 0;
    const int last = bottom ? thumbs->row(bottom) : std::min(first + 12, count - 1);
    return {std::max(0, first - 4), std::min(count, last + 5)};
}

void RenderCommands::_ensure_visible_thumbs() {
    if (!controller().has_pages() || thumbs_.count() == 0)
        return;
    const auto [start, end] = _visible_thumb_range();
    const int count = controller().page_count();
    const int page = controller().view().page_index;
    // A set, because the rows in view and the current page's neighbours often overlap. The
    // neighbours are clamped to the document: page 0 of 10 adds rows 0 to 2.
    std::set<int> rows;
    for (int row = start; row < end; ++row)
        rows.insert(row);
    for (int row = std::max(0, page - 2); row <= std::min(count - 1, page + 2); ++row)
        rows.insert(row);
    for (int row : rows)
        refresh_one_thumb(row);
    release_far_thumbs(rows, start, end);
}

// The rows just drawn stay; of the others, those farthest from the rows in view go first.
void RenderCommands::release_far_thumbs(const std::set<int>& drawn, int start, int end) {
    std::vector<std::pair<int, int>> others;  // (distance from view, row)
    // Distance counts from the nearest edge of the range: for {6, 20}, rows 5 and 20 are both at 1
    // and row 30 is at 11. Rows inside the range are in drawn and do not get here.
    for (const auto& [row, bytes] : _thumb_icons)
        if (!drawn.count(row))
            others.emplace_back(row < start ? start - row : row - end + 1, row);
    std::sort(others.begin(), others.end(), std::greater<>());
    const quint64 document = controller().document_id();
    for (const auto& [distance, row] : others) {
        // Checked before each release, so no more icons go than needed. If the drawn rows alone
        // exceed the budget, the total stays above it.
        if (_thumb_bytes <= _thumb_budget)
            return;
        if (QListWidgetItem* item = thumbs_.item(row))
            item->setIcon(QIcon());
        _thumb_ready.remove({document, row});
        // The bytes must be subtracted before the entry is erased; reading it afterwards would
        // create a new one with 0. The loop walks a separate vector, so erasing from the map does
        // not disturb it.
        _thumb_bytes -= _thumb_icons[row];
        _thumb_icons.erase(row);
    }
}

void RenderCommands::_thumbs_scrolled() { _ensure_visible_thumbs(); }

void RenderCommands::refresh_one_thumb(int index) {
    if (!controller().has_pages())
        return;
    QListWidgetItem* item = thumbs_.item(index);
    if (!item || index >= controller().page_count())
        return;
    const QPair<quint64, int> ready{controller().document_id(), index};
    // Both tests are needed: the ready mark may outlive an icon, and an icon may outlive its mark
    // after _clear_render_caches.
    if (_thumb_ready.contains(ready) && !item->icon().isNull())
        return;
    auto image = controller().images().thumbnail(index, view_.page_invert);
    if (!image)
        return;
    item->setIcon(QIcon(QPixmap::fromImage(*image)));
    _thumb_ready.insert(ready);
    // A row drawn for the first time gets an entry of 0 here, so the total grows by the full size;
    // a redraw from 60,000 to 80,000 bytes adds 20,000.
    qsizetype& bytes = _thumb_icons[index];
    _thumb_bytes += image->sizeInBytes() - bytes;
    bytes = image->sizeInBytes();
}

}  // namespace velumo::app
