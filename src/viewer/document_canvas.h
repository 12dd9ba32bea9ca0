#pragma once
// The widget inside the viewer's scroll area: paints the page slots with their images and
// overlays, and turns left-button input on a page into gesture records in page coordinates.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "viewer/gesture.h"
#include "viewer/line_editor.h"
#include "viewer/page_slot.h"

class QPainter;

namespace velumo::viewer {

class LineEditor;

// The modes whose drags draw a rubber band.
inline const std::array<QString, 10> RUBBER_MODES{"crop",   "rect",   "sign",     "field",     "image",
                                                  "redact", "strike", "add_text", "highlight", "underline"};

inline bool is_rubber_mode(const QString& mode) {
    return std::find(RUBBER_MODES.begin(), RUBBER_MODES.end(), mode) != RUBBER_MODES.end();
}

struct PageHit {
    int page = 0;
    QPointF point;  // page coordinates
};

// A rectangle on one page, in page coordinates.
struct PageBox {
    int page = 0;
    QRectF rect;
};

// Canvas positions are logical pixels of this widget; page coordinates are PDF points of the
// displayed page. Signals are emitted synchronously, inside the event that causes them.
class DocumentCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DocumentCanvas(QWidget* parent = nullptr);
    ~DocumentCanvas() override;

    // Takes the layout; zoom 0 counts as 1.0. An empty list makes the canvas empty.
    void set_slots(std::vector<PageSlot> page_slots, double zoom);
    // Drops the slots and the selection outline, cancels an inline edit and shows the hint text.
    void set_empty();
    // Gives the first slot of page `index` its image, and its overlays when a list is given.
    void set_page_pixmap(int index, const QImage& image,
                         const std::optional<QList<OverlayRecord>>& overlays = std::nullopt);
    // Drops the images of the slots whose page is not listed.
    void keep_pixmaps_of(const QList<int>& indexes);
    std::optional<QRect> page_rect(int index) const;
    // The first slot containing the position rounded to whole pixels.
    std::optional<PageHit> hit_test(QPointF position) const;
    void set_mode(const QString& mode);

    // The current layout; not called slots(), which is a Qt keyword.
    const std::vector<PageSlot>& page_slots() const { return slots_; }
    double zoom() const { return zoom_; }
    const QString& mode() const { return mode_; }

    // Outline of the object armed for moving, page coordinates; set and cleared by the window.
    const std::optional<QRectF>& ghost() const { return ghost_; }
    void set_ghost(std::optional<QRectF> ghost);
    // Outline of the selected object, drawn in select mode; set and cleared by the window.
    const std::optional<PageBox>& selection_outline() const { return selection_outline_; }
    void set_selection_outline(std::optional<PageBox> outline);
    int view_rotation() const { return view_rotation_; }
    // 0..359, clockwise; a turn other than a right angle is taken to the nearest one. The slots are
    // laid out in the turned pages' shapes (a page turned by 90 is as wide as it is high unturned);
    // page coordinates stay those of the unturned page.
    void set_view_rotation(int degrees);
    void set_page_bg(const QString& colour);
    void set_empty_bg(const QString& colour);

    // Opens the inline editor over `bbox` (page coordinates) of `page` (the first slot's page when
    // not given); fontsize 0 counts as 12; the caret is clamped into the text. The text is shown
    // in face's family when it has one.
    void begin_line_edit(const QRectF& bbox, const QString& text, double fontsize = 0, int cursor = 0,
                         std::optional<int> page = std::nullopt, const EditorFace& face = {});
    void commit_line_edit();
    void cancel_line_edit();
    bool editing() const;
    LineEditor* line_editor() const { return editor_; }

signals:
    void gesture(const velumo::viewer::GestureRecord& record);
    void hand_pan(double dx, double dy);
    // A Ctrl+wheel turn at `at`, canvas coordinates.
    void zoom_step(int direction, QPointF at);
    void line_committed(const QString& text);
    void line_cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const PageSlot* slot_of(int index) const;
    const PageSlot* slot_at(QPointF position) const;
    QRect painted_area(const PageSlot& slot) const;
    QPointF to_page(const PageSlot& slot, QPointF position) const;
    QRectF to_canvas(const PageSlot& slot, const QRectF& page_rect) const;
    // The slot's page as it is before the view's turn, in logical pixels.
    QSizeF unturned_size(const PageSlot& slot) const;
    // A point of the unturned page (logical pixels from its top-left corner) to where the turned
    // view shows it in the slot (pixels from the slot's top-left corner), and back.
    QPointF turned(const PageSlot& slot, QPointF unturned_point) const;
    QPointF unturned(const PageSlot& slot, QPointF shown_point) const;
    void paint_slot(QPainter& painter, const PageSlot& slot) const;
    void paint_gesture_feedback(QPainter& painter) const;
    void place_editor();
    void clear_gesture();

    std::vector<PageSlot> slots_;
    double zoom_ = 1.0;
    QString mode_ = "select";
    int view_rotation_ = 0;
    QColor page_bg_{"white"};
    QColor empty_bg_{"#d5d8de"};
    std::optional<QRectF> ghost_;
    std::optional<PageBox> selection_outline_;

    std::optional<QPointF> press_pos_;
    std::optional<QPointF> current_pos_;
    QList<QPointF> ink_trail_;
    std::optional<int> press_page_;

    LineEditor* editor_;              // child widget, lives as long as the canvas
    std::optional<QRectF> edit_box_;  // page coordinates
    int edit_page_ = 0;
    double edit_size_ = 12.0;
    EditorFace edit_face_;
};

}  // namespace velumo::viewer
