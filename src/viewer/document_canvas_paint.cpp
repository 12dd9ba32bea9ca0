// Painting of the document canvas: pages, overlays and the feedback of a gesture in progress.

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "viewer/document_canvas.h"

namespace velumo::viewer {

namespace {

const QString EMPTY_HINT = QStringLiteral("PDF açın, boş sayfa oluşturun\nveya resimleri buraya bırakın");
constexpr QColor HINT_TEXT{0x9c, 0xa3, 0xaf};
constexpr QColor PAGE_FRAME{0, 0, 0, 32};
// The hit colours are translucent because they are painted over the page image, whose text has to
// show through.
constexpr QColor ACTIVE_HIT{255, 140, 0, 110};
constexpr QColor INACTIVE_HIT{255, 214, 0, 90};
constexpr QColor OUTLINE{0xc4, 0x1e, 0x3a};
constexpr QColor RUBBER_FILL{31, 75, 153, 40};
constexpr QColor GHOST_FILL{30, 77, 140, 36};
constexpr QColor INK{0x1a, 0x27, 0x44};
constexpr double SELECTION_GAP = 3;

QPen dashed_outline() {
    QPen pen(OUTLINE, 1);
    pen.setStyle(Qt::DashLine);
    return pen;
}

}  // namespace

// Page plus its one-pixel frame. It serves both as the area to repaint for a new image and as the
// test against the dirty area, so whatever paint_slot draws has to stay inside it.
QRect DocumentCanvas::painted_area(const PageSlot& slot) const { return slot.rect().adjusted(-1, -1, 1, 1); }

void DocumentCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(rect(), empty_bg_);
    if (slots_.empty()) {
        painter.setPen(HINT_TEXT);
        painter.drawText(rect(), Qt::AlignCenter, EMPTY_HINT);
        return;
    }
    // Every slot is looked at, but only those in the dirty area are drawn.
    const QRect dirty = event->rect();
    for (const PageSlot& slot : slots_)
        if (painted_area(slot).intersects(dirty))
            paint_slot(painter, slot);
    // Drawn last, so the feedback lies over the pages, and without a dirty test.
    paint_gesture_feedback(painter);
}

void DocumentCanvas::paint_slot(QPainter& painter, const PageSlot& slot) const {
    const QRect page = slot.rect();
    // The page fill covers all of this but a one-pixel ring, which remains as the frame.
    painter.fillRect(page.adjusted(-1, -1, 1, 1), PAGE_FRAME);
    painter.fillRect(page, page_bg_);
    if (!slot.pixmap.isNull()) {
        if (view_rotation_ == 0) {
            painter.drawImage(QRectF(page), slot.pixmap);
        } else {
            // The slot has the turned page's shape: the unturned image fills it once turned.
            painter.save();
            // With the origin at the slot's centre, the image is drawn unturned around it and the
            // painter turns it. For an 800 by 600 slot at 90 degrees, the rectangle runs from
            // (-300, -400) with size 600 by 800 and covers the slot once rotated.
            painter.translate(QRectF(page).center());
            painter.rotate(view_rotation_);
            const QSizeF size = unturned_size(slot);
            painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), slot.pixmap);
            painter.restore();
        }
    } else {
        painter.setPen(HINT_TEXT);
        painter.drawText(page, Qt::AlignCenter, QStringLiteral("Sayfa %1").arg(slot.index + 1));
    }
    for (const OverlayRecord& overlay : slot.overlays) {
        const QRectF area(QPointF(overlay.x0, overlay.y0), QPointF(overlay.x1, overlay.y1));
        // Overlays are in page coordinates, and to_canvas makes them follow zoom and turn.
        painter.fillRect(to_canvas(slot, area), overlay.active ? ACTIVE_HIT : INACTIVE_HIT);
    }
    // The outline is kept in other modes, just not drawn.
    if (mode_ == "select" && selection_outline_ && selection_outline_->page == slot.index) {
        // Just outside the object, so that its own edges stay visible, and never off the page.
        const QRectF box = to_canvas(slot, selection_outline_->rect)
                               .adjusted(-SELECTION_GAP, -SELECTION_GAP, SELECTION_GAP, SELECTION_GAP)
                               .intersected(QRectF(page).adjusted(1, 1, -1, -1));
        // The pen reaches one pixel to each side of the box, hence the one-pixel inset of the
        // clip. On a page starting at x = 20, a box at the left edge moves to 17, is clipped to
        // 21, and its line starts at 20.
        painter.setPen(QPen(OUTLINE, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

void DocumentCanvas::paint_gesture_feedback(QPainter& painter) const {
    if (press_pos_ && current_pos_) {
        const QPointF press = *press_pos_;
        const QPointF current = *current_pos_;
        if (is_rubber_mode(mode_)) {
            painter.setPen(dashed_outline());
            painter.setBrush(RUBBER_FILL);
            painter.drawRect(QRectF(press, current).normalized());
        }
        if (mode_ == "select" && ghost_) {
            // The slot comes from the press position, so the ghost stays visible while the pointer
            // is off that page.
            if (const PageSlot* slot = slot_at(press)) {
                painter.setPen(dashed_outline());
                painter.setBrush(GHOST_FILL);
                // Shifted after the conversion, in canvas pixels, so the ghost follows the pointer
                // at any zoom or turn.
                painter.drawRect(to_canvas(*slot, *ghost_).translated(current - press));
            }
        }
    }
    // One point makes no segment. The trail is drawn unfiltered, including stretches off the press
    // page that the release leaves out of the record.
    if (mode_ == "ink" && ink_trail_.size() > 1) {
        painter.setPen(QPen(INK, 2, Qt::SolidLine, Qt::RoundCap));
        for (qsizetype i = 1; i < ink_trail_.size(); ++i)
            painter.drawLine(ink_trail_[i - 1], ink_trail_[i]);
    }
}

}  // namespace velumo::viewer
