#include "viewer/viewer.h"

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
    connect(canvas_, &DocumentCanvas::zoom_step, this, &Viewer::zoom_step);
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
    canvas_->set_view_rotation(view_rotation);
    canvas_->set_slots(std::move(page_slots), zoom);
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
                             std::optional<int> page) {
    canvas_->begin_line_edit(box, text, fontsize, cursor, page);
}

void Viewer::commit_line_edit() { canvas_->commit_line_edit(); }

void Viewer::cancel_line_edit() { canvas_->cancel_line_edit(); }

void Viewer::ensure_page_visible(int index) {
    const std::optional<QRect> page = canvas_->page_rect(index);
    if (!page)
        return;
    const QPoint centre = page->center();
    ensureVisible(centre.x(), centre.y(), page->width() / 2, page->height() / 2);
}

QList<int> Viewer::visible_page_indexes() const {
    const QRect view = viewport()->rect();
    const QRect band = QRect(canvas_->mapFrom(viewport(), view.topLeft()), canvas_->mapFrom(viewport(), view.bottomRight()))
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
