/*
 * Keeps the scroll position steady while layouts, zooms and images change under it. A wheel turn
 * on the canvas is remembered for the length of the outgoing zoom_step signal; a set_document
 * called from within it zooms around that point, otherwise around the centre. Scroll bar movement,
 * and a queued call after each new layout, lead to report_visible_pages, which drops far images
 * and announces the near pages. Canvas and viewport coordinates differ by the scroll offset, so
 * positions go through mapTo and mapFrom before they are compared.
 */
#include "viewer/viewer.h"

#include "viewer/page_layout.h"

#include <QScrollBar>
#include <QTimer>

namespace velumo::viewer {

namespace {

// Pages this far above or below the viewport count as visible, so their images are ready
// before they scroll in.
constexpr int VISIBLE_BAND = 200;

}  // namespace

Viewer::Viewer(QWidget* parent) : QScrollArea(parent), canvas_(new DocumentCanvas) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(canvas_);
    set_chrome_colors("#d5d8de", "white", "#d5d8de");

    connect(canvas_, &DocumentCanvas::gesture, this, &Viewer::gesture);
    // The position holds only while the signal is being delivered, so a listener has to call
    // set_document before returning for the zoom to centre on the mouse.
    connect(canvas_, &DocumentCanvas::zoom_step, this, [this](int direction, QPointF at) {
        wheel_zoom_at_ = canvas_->mapTo(viewport(), at.toPoint());
        emit zoom_step(direction);
        wheel_zoom_at_.reset();
    });
    connect(canvas_, &DocumentCanvas::line_committed, this, &Viewer::line_committed);
    connect(canvas_, &DocumentCanvas::line_cancelled, this, &Viewer::line_cancelled);
    connect(canvas_, &DocumentCanvas::hand_pan, this, &Viewer::pan);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &Viewer::report_visible_pages);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Viewer::report_visible_pages);
}

Viewer::~Viewer() {
    // Tearing the widget down hides it, and the open editor then commits on the focus loss; no
    // signal may reach this object once its own destructor has run.
    canvas_->disconnect(this);
    horizontalScrollBar()->disconnect(this);
    verticalScrollBar()->disconnect(this);
}

void Viewer::set_document(std::vector<PageSlot> page_slots, double zoom, int view_rotation) {
    // The anchor is read from the old slots and so has to be taken before set_slots replaces them.
    // With an unchanged zoom there is none, and the view isn't scrolled here.
    std::optional<Anchor> anchor;
    if (zoom != canvas_->zoom())
        anchor = anchor_at(wheel_zoom_at_.value_or(viewport()->rect().center()));
    canvas_->set_view_rotation(view_rotation);
    canvas_->set_slots(std::move(page_slots), zoom);
    if (anchor)
        restore(*anchor);
    // Needed even when no scroll bar moves, since valueChanged stays silent then. Naming this
    // object as context drops the call if the viewer is destroyed first.
    QTimer::singleShot(0, this, &Viewer::report_visible_pages);
}

void Viewer::set_page_pixmap(int index, const QImage& image, const std::optional<QList<OverlayRecord>>& overlays) {
    canvas_->set_page_pixmap(index, image, overlays);
}

void Viewer::show_empty() { canvas_->set_empty(); }

void Viewer::set_mode(const QString& mode) {
    if (mode != "text")
        canvas_->commit_line_edit();
    canvas_->set_mode(mode);
}

void Viewer::begin_line_edit(const QRectF& box, const QString& text, double fontsize, int cursor,
                             std::optional<int> page, const EditorFace& face) {
    canvas_->begin_line_edit(box, text, fontsize, cursor, page, face);
}

void Viewer::commit_line_edit() { canvas_->commit_line_edit(); }

void Viewer::cancel_line_edit() { canvas_->cancel_line_edit(); }

void Viewer::ensure_page_visible(int index) {
    const std::optional<QRect> page = canvas_->page_rect(index);
    if (!page)
        return;
    const QPoint centre = page->center();
    // Margins of half the page around its centre ask for the whole page: 600 by 800 gives 300 and
    // 400.
    ensureVisible(centre.x(), centre.y(), page->width() / 2, page->height() / 2);
}

void Viewer::show_page_top(int index) {
    const std::optional<QRect> page = canvas_->page_rect(index);
    if (!page)
        return;
    // The first row shows the canvas's whole top margin; later pages the gap above them.
    const int above = std::min(page->top(), PAGE_GAP);
    // The top margin of 12 remains in view for the first row, which scrolls the canvas to 0; a
    // page at 818 ends up 6 below the view's top.
    scroll_by(QPoint(
        0, canvas_->mapTo(viewport(), page->topLeft()).y() - (page->top() <= PAGE_MARGIN ? page->top() : above)));
    if (page->width() + 2 * PAGE_GAP > viewport()->width())
        scroll_by(QPoint(canvas_->mapTo(viewport(), page->topLeft()).x() - PAGE_GAP, 0));
    else
        ensureVisible(page->center().x(), page->center().y(), page->width() / 2 + PAGE_GAP, 0);
}

std::optional<int> Viewer::page_filling_view() const {
    const QRect view(canvas_->mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
    std::optional<int> best;
    long long best_area = 0;
    for (const PageSlot& slot : canvas_->page_slots()) {
        const QRect shown = slot.rect().intersected(view);
        const long long area = shown.isEmpty() ? 0 : static_cast<long long>(shown.width()) * shown.height();
        // Strictly greater, so a page with no visible area is never chosen and the earlier page
        // wins a tie.
        if (area > best_area) {
            best_area = area;
            best = slot.index;
        }
    }
    return best;
}

std::optional<Viewer::Anchor> Viewer::anchor_at(QPoint in_viewport) const {
    const QPoint on_canvas = canvas_->mapFrom(viewport(), in_viewport);
    const PageSlot* nearest = nullptr;
    int nearest_distance = 0;
    for (const PageSlot& slot : canvas_->page_slots()) {
        const QRect r = slot.rect();
        // Distance is vertical only and zero inside a page's height, so in a facing row of equal
        // pages the left one wins. A point over the right page then gets a horizontal fraction
        // above 1: x 612 against a page at 12, 400 wide, gives 1.5.
        const int dy = on_canvas.y() < r.top() ? r.top() - on_canvas.y() : std::max(0, on_canvas.y() - r.bottom());
        if (!nearest || dy < nearest_distance) {
            nearest = &slot;
            nearest_distance = dy;
        }
    }
    if (!nearest)
        return std::nullopt;
    const QRect r = nearest->rect();
    return Anchor{nearest->index,
                  {(on_canvas.x() - r.x()) / static_cast<double>(r.width()),
                   (on_canvas.y() - r.y()) / static_cast<double>(r.height())},
                  in_viewport};
}

void Viewer::restore(const Anchor& anchor) {
    const std::optional<QRect> page = canvas_->page_rect(anchor.page);
    if (!page)
        return;
    const QPointF point(page->x() + anchor.fraction.x() * page->width(),
                        page->y() + anchor.fraction.y() * page->height());
    // The difference between where the point now lies and where it lay is the scroll distance:
    // halfway down an 800 high page at y 12 is canvas y 412, and 812 once the height doubles.
    scroll_by(canvas_->mapTo(viewport(), point.toPoint()) - anchor.in_viewport);
}

void Viewer::scroll_by(QPoint delta) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
}

QList<int> Viewer::visible_page_indexes() const {
    const QRect view = viewport()->rect();
    const QRect band =
        QRect(canvas_->mapFrom(viewport(), view.topLeft()), canvas_->mapFrom(viewport(), view.bottomRight()))
            .normalized()
            .adjusted(0, -VISIBLE_BAND, 0, VISIBLE_BAND);
    QList<int> indexes;
    for (const PageSlot& slot : canvas_->page_slots())
        if (slot.rect().intersects(band))
            indexes.append(slot.index);
    return indexes;
}

void Viewer::set_chrome_colors(const QString& viewport_bg, const QString& page_bg, const QString& empty_bg) {
    viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(viewport_bg));
    canvas_->set_page_bg(page_bg);
    canvas_->set_empty_bg(empty_bg);
}

void Viewer::pan(double dx, double dy) {
    // Whole pixels, truncated towards zero; the scroll bars clamp to their ranges.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(dx));
    verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(dy));
}

// Pages that left the band give their images back: a long document scrolled through holds only
// the images of the pages near the view.
void Viewer::report_visible_pages() {
    const QList<int> visible = visible_page_indexes();
    canvas_->keep_pixmaps_of(visible);
    emit visible_pages_changed(visible);
}

}  // namespace velumo::viewer
