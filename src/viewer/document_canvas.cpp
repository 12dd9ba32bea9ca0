/*
 * Sizes a widget to its page slots, maps between canvas pixels and page points, turns mouse input
 * into gesture records and keeps an inline editor in place over a page. Positions enter through
 * slot_at and to_page and rectangles leave through to_canvas, so slot origin, zoom and rotation
 * are combined there. A press stores the state that the move, release and paint code read; the
 * release clears it before emitting. The editor owns its open state, while the canvas keeps the
 * box, page, font size and face needed to place it again after a layout or text change.
 */
#include "viewer/document_canvas.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "viewer/line_editor.h"
#include "viewer/page_layout.h"

namespace velumo::viewer {

namespace {

constexpr QSize EMPTY_SIZE{680, 420};
// Manhattan distance in logical pixels from which a release counts as a drag.
constexpr double DRAG_DISTANCE = 5;
constexpr int EDITOR_MIN_WIDTH = 220;
constexpr int EDITOR_MIN_HEIGHT = 28;
constexpr int EDITOR_MIN_PIXEL_SIZE = 11;
constexpr double DEFAULT_EDIT_SIZE = 12.0;

Qt::CursorShape cursor_for(const QString& mode) {
    if (mode == "hand")
        return Qt::OpenHandCursor;
    if (mode == "text")
        return Qt::IBeamCursor;
    // Modes matched by none of these tests, "select" among them, fall through to the arrow.
    if (is_rubber_mode(mode) || mode == "ink" || mode == "note" || mode == "check")
        return Qt::CrossCursor;
    return Qt::ArrowCursor;
}

}  // namespace

DocumentCanvas::DocumentCanvas(QWidget* parent) : QWidget(parent), editor_(new LineEditor(this)) {
    setFixedSize(EMPTY_SIZE);
    // Signal to signal: commits the editor makes by itself, on Enter or focus loss, are passed on
    // just like those asked for through commit_line_edit.
    connect(editor_, &LineEditor::committed, this, &DocumentCanvas::line_committed);
    connect(editor_, &LineEditor::cancelled, this, &DocumentCanvas::line_cancelled);
    // Typing that adds a line grows the editor rather than scrolling its first line away.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (editor_->is_open())
            place_editor();
    });
}

DocumentCanvas::~DocumentCanvas() {
    // The editor commits on the focus loss that tearing this widget down causes; that commit
    // must not be passed on from a half-destroyed canvas.
    editor_->disconnect(this);
}

void DocumentCanvas::set_slots(std::vector<PageSlot> page_slots, double zoom) {
    if (page_slots.empty()) {
        set_empty();
        return;
    }
    slots_ = std::move(page_slots);
    // to_page divides by zoom_, so a zero must not be stored.
    zoom_ = zoom == 0 ? 1.0 : zoom;
    int right = 0;
    int bottom = 0;
    for (const PageSlot& slot : slots_) {
        right = std::max(right, slot.x + slot.width());
        bottom = std::max(bottom, slot.y + slot.height());
    }
    setFixedSize(std::max(1, right + CANVAS_TRAILING_MARGIN), std::max(1, bottom + CANVAS_TRAILING_MARGIN));
    // The box is kept in page coordinates, so a new zoom or slot origin moves an open editor.
    if (editing())
        place_editor();
    update();
}

void DocumentCanvas::set_empty() {
    slots_.clear();
    selection_outline_.reset();
    // This emits line_cancelled when an edit was open; the slots and the outline are already gone
    // by the time a listener runs.
    cancel_line_edit();
    setFixedSize(EMPTY_SIZE);
    update();
}

void DocumentCanvas::set_page_pixmap(int index, const QImage& image,
                                     const std::optional<QList<OverlayRecord>>& overlays) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [index](const PageSlot& s) { return s.index == index; });
    // An image for a page that is not in the current layout is dropped.
    if (it == slots_.end())
        return;
    it->pixmap = image;
    // No list leaves the slot's overlays as they are, whereas an empty list clears them.
    if (overlays)
        it->overlays = *overlays;
    update(painted_area(*it));
}

// Overlays stay with the slot. No repaint is requested, so a page that loses its image shows its
// placeholder text from the next paint on.
void DocumentCanvas::keep_pixmaps_of(const QList<int>& indexes) {
    for (PageSlot& slot : slots_)
        if (!slot.pixmap.isNull() && !indexes.contains(slot.index))
            slot.pixmap = QImage();
}

const PageSlot* DocumentCanvas::slot_of(int index) const {
    auto it = std::find_if(slots_.begin(), slots_.end(), [index](const PageSlot& s) { return s.index == index; });
    return it == slots_.end() ? nullptr : &*it;
}

// Only the test uses the rounded pixel; hit_test converts the exact position. With a slot at x =
// 20, a press at 19.6 rounds to 20 and hits, and its page x comes out slightly below 0.
const PageSlot* DocumentCanvas::slot_at(QPointF position) const {
    const QPoint pixel = position.toPoint();
    auto it =
        std::find_if(slots_.begin(), slots_.end(), [pixel](const PageSlot& s) { return s.rect().contains(pixel); });
    return it == slots_.end() ? nullptr : &*it;
}

std::optional<QRect> DocumentCanvas::page_rect(int index) const {
    if (const PageSlot* slot = slot_of(index))
        return slot->rect();
    return std::nullopt;
}

std::optional<PageHit> DocumentCanvas::hit_test(QPointF position) const {
    if (const PageSlot* slot = slot_at(position))
        return PageHit{slot->index, to_page(*slot, position)};
    return std::nullopt;
}

// The slot has the turned page's shape, so a quarter turn swaps its sides back: an 800 by 600 slot
// at 90 degrees holds a page 600 wide and 800 high.
QSizeF DocumentCanvas::unturned_size(const PageSlot& slot) const {
    return turned_across(view_rotation_) ? QSizeF(slot.pdf_h, slot.pdf_w) : QSizeF(slot.pdf_w, slot.pdf_h);
}

// Works in pixels, with zoom already applied. At 90 degrees on a page 600 wide and 800 high, the
// point (10, 20) is shown at (800 - 20, 10) = (780, 10).
QPointF DocumentCanvas::turned(const PageSlot& slot, QPointF p) const {
    const QSizeF page = unturned_size(slot);
    switch (view_rotation_) {
    case 90:
        return {page.height() - p.y(), p.x()};
    case 180:
        return {page.width() - p.x(), page.height() - p.y()};
    case 270:
        return {p.y(), page.width() - p.x()};
    default:
        return p;
    }
}

// Exact inverse of turned, and the two must change together: at 90 degrees on the same 600 by 800
// page, (780, 10) goes back to (10, 800 - 780) = (10, 20).
QPointF DocumentCanvas::unturned(const PageSlot& slot, QPointF q) const {
    const QSizeF page = unturned_size(slot);
    switch (view_rotation_) {
    case 90:
        return {q.y(), page.height() - q.x()};
    case 180:
        return {page.width() - q.x(), page.height() - q.y()};
    case 270:
        return {page.width() - q.y(), q.x()};
    default:
        return q;
    }
}

// Slot origin first, then the turn, then the zoom, because unturned expects pixels. With a slot at
// (20, 30), zoom 2 and no turn, (120, 230) becomes (50, 100).
QPointF DocumentCanvas::to_page(const PageSlot& slot, QPointF position) const {
    return unturned(slot, position - QPointF(slot.x, slot.y)) / zoom_;
}

QRectF DocumentCanvas::to_canvas(const PageSlot& slot, const QRectF& page_rect) const {
    const QPointF origin(slot.x, slot.y);
    const QPointF a = origin + turned(slot, page_rect.topLeft() * zoom_);
    const QPointF b = origin + turned(slot, page_rect.bottomRight() * zoom_);
    // A turn moves the corners: at 90 degrees the page's top left is shown at the top right.
    // Normalizing restores a positive width and height.
    return QRectF(a, b).normalized();
}

void DocumentCanvas::set_mode(const QString& mode) {
    mode_ = mode;
    setCursor(cursor_for(mode));
}

void DocumentCanvas::set_ghost(std::optional<QRectF> ghost) {
    ghost_ = ghost;
    update();
}

void DocumentCanvas::set_selection_outline(std::optional<PageBox> outline) {
    selection_outline_ = outline;
    update();
}

// Only the angle changes here. unturned_size reads the slots' shapes by this angle, so set_slots
// has to bring a layout made for the same turn.
void DocumentCanvas::set_view_rotation(int degrees) {
    view_rotation_ = right_angle_of(degrees);
    update();
}

void DocumentCanvas::set_page_bg(const QString& colour) {
    page_bg_ = QColor(colour);
    update();
}

void DocumentCanvas::set_empty_bg(const QString& colour) {
    empty_bg_ = QColor(colour);
    update();
}

void DocumentCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || slots_.empty())
        return;
    const QPointF position = event->position();
    if (editing()) {
        // A press that the editor leaves unhandled goes on to its parent, this widget, and must
        // not end the edit.
        if (editor_->geometry().contains(position.toPoint()))
            return;
        // The commit may rewrite the page and install a new layout; the press then meets that.
        commit_line_edit();
    }
    const std::optional<PageHit> hit = hit_test(position);
    if (!hit)
        return;
    press_page_ = hit->page;
    press_pos_ = position;
    current_pos_ = position;
    // The trail starts with the press point, so an ink press without any movement still reports
    // one point.
    ink_trail_ = {position};
    if (mode_ == "hand")
        setCursor(Qt::ClosedHandCursor);
    // The window arms a move (ghost, pointer) while this emit runs.
    if (mode_ == "select")
        emit gesture({"down", hit->page, hit->point, hit->point, {}});
}

void DocumentCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!press_pos_)
        return;
    const QPointF position = event->position();
    if (mode_ == "hand") {
        // The distance since the previous move, not since the press; current_pos_ advances before
        // the emit.
        const QPointF move = position - *current_pos_;
        current_pos_ = position;
        emit hand_pan(move.x(), move.y());
        return;
    }
    current_pos_ = position;
    if (mode_ == "ink")
        ink_trail_.append(position);
    update();
}

void DocumentCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_pos_)
        return;
    const QPointF start = *press_pos_;
    const QPointF end = event->position();
    // Copied because clear_gesture empties the members. Clearing before the emit means that a
    // listener finds no gesture in progress.
    const QList<QPointF> trail = ink_trail_;
    const int page = *press_page_;
    clear_gesture();
    if (mode_ == "hand")
        setCursor(Qt::OpenHandCursor);
    update();
    if (mode_ == "hand" || slots_.empty())
        return;

    // Both ends are tested against the slots as they are now, which may differ from those at the
    // press.
    const std::optional<PageHit> start_hit = hit_test(start);
    if (!start_hit)
        return;
    GestureRecord record{QString(), page, start_hit->point, start_hit->point, {}};
    const std::optional<PageHit> end_hit = hit_test(end);
    if (end_hit && end_hit->page == page)
        record.p2 = end_hit->point;
    if (mode_ == "ink") {
        record.kind = "ink";
        // Positions off the press page are left out, so the points on either side of such a gap
        // become neighbours in the record.
        for (const QPointF& position : trail)
            if (const std::optional<PageHit> hit = hit_test(position); hit && hit->page == page)
                record.points.append(hit->point);
    } else if (std::abs(end.x() - start.x()) + std::abs(end.y() - start.y()) < DRAG_DISTANCE) {
        // A release 3 pixels right and 1 down adds up to 4 and is a click; 3 and 2 make 5, which
        // is a drag. A click drops the small movement by reporting the press point twice.
        record.kind = "click";
        record.p2 = record.p1;
    } else {
        record.kind = "drag";
    }
    emit gesture(record);
}

// The ghost goes too, so one armed during the "down" emit lasts until the release. Repainting is
// left to the caller.
void DocumentCanvas::clear_gesture() {
    press_pos_.reset();
    current_pos_.reset();
    ink_trail_.clear();
    press_page_.reset();
    ghost_.reset();
}

void DocumentCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    // Only the sign of the turn counts: each event is one step, however far the wheel moved.
    emit zoom_step(event->angleDelta().y() > 0 ? 1 : -1, event->position());
    event->accept();
}

void DocumentCanvas::begin_line_edit(const QRectF& bbox, const QString& text, double fontsize, int cursor,
                                     std::optional<int> page, const EditorFace& face) {
    // These fields come before setPlainText: if the editor is already open, its textChanged places
    // it at once and must find the new box and page.
    edit_box_ = bbox;
    edit_face_ = face;
    edit_size_ = fontsize == 0 ? DEFAULT_EDIT_SIZE : fontsize;
    edit_page_ = page.value_or(slots_.empty() ? 0 : slots_.front().index);
    editor_->setPlainText(text);
    QTextCursor caret = editor_->textCursor();
    // characterCount includes the final block separator, so "abc" counts 4 and a cursor of 9 is
    // clamped to 3, the end of the text.
    caret.setPosition(std::clamp(cursor, 0, editor_->document()->characterCount() - 1));
    editor_->setTextCursor(caret);
    place_editor();
    editor_->show();
    editor_->raise();
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->ensureCursorVisible();
}

void DocumentCanvas::commit_line_edit() { editor_->commit(); }

void DocumentCanvas::cancel_line_edit() {
    edit_box_.reset();
    editor_->cancel();
}

// edit_box_ cannot answer this: it stays set after a commit or an Esc inside the editor.
bool DocumentCanvas::editing() const { return editor_->is_open(); }

void DocumentCanvas::place_editor() {
    if (!edit_box_)
        return;
    const PageSlot* slot = slot_of(edit_page_);
    // When the edited page has no slot, the editor keeps its last geometry.
    if (!slot)
        return;
    const QRectF box = to_canvas(*slot, *edit_box_);
    QFont editor_font = font();
    if (!edit_face_.family.isEmpty()) {
        editor_font.setFamily(edit_face_.family);
        editor_font.setBold(edit_face_.bold);
        editor_font.setItalic(edit_face_.italic);
    }
    // Size 12 at zoom 1.15 gives 13.8, cut to 13; at zoom 0.5 it gives 6, raised to 11.
    editor_font.setPixelSize(std::max(EDITOR_MIN_PIXEL_SIZE, static_cast<int>(edit_size_ * zoom_)));
    // Must precede height_for_width, which measures with the editor's current font and margin.
    editor_->set_text_font(editor_font);
    // One pixel above the box, never smaller than a comfortable one-line field, and tall enough
    // for every line the editor's own font needs: at large sizes that is more than the page's box.
    const int left = static_cast<int>(box.left());
    const int top = static_cast<int>(box.top()) - 1;
    const int width = std::max(EDITOR_MIN_WIDTH, static_cast<int>(box.width()) + 8);
    const int height =
        std::max({EDITOR_MIN_HEIGHT, static_cast<int>(box.height()) + 10, editor_->height_for_width(width)});
    editor_->setGeometry(left, top, width, height);
}

}  // namespace velumo::viewer
