#pragma once
// The window's page viewer: a frameless scroll area around one DocumentCanvas that passes the
// canvas's signals on, pans for the hand mode and reports which pages are in or near the view.

#include <QList>
#include <QScrollArea>

#include <optional>
#include <vector>

#include "viewer/document_canvas.h"

namespace velumo::viewer {

class Viewer : public QScrollArea {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    DocumentCanvas* canvas() const { return canvas_; }

    // Installs the layout and, once control is back in the event loop, reports the visible pages.
    // A new zoom keeps the page point under the mouse (after a wheel zoom) or at the view's centre
    // where it was.
    void set_document(std::vector<PageSlot> page_slots, double zoom, int view_rotation = 0);
    void set_page_pixmap(int index, const QImage& image,
                         const std::optional<QList<OverlayRecord>>& overlays = std::nullopt);
    void show_empty();
    // Commits an open inline edit unless the new mode is "text".
    void set_mode(const QString& mode);
    void begin_line_edit(const QRectF& box, const QString& text, double fontsize, int cursor = 0,
                         std::optional<int> page = std::nullopt, const EditorFace& face = {});
    void commit_line_edit();
    void cancel_line_edit();
    void ensure_page_visible(int index);
    // Scrolls the top of page `index` (and its left edge when it is wider than the view) into the
    // view's top left corner, as far as the scroll bars reach.
    void show_page_top(int index);
    // The page whose slot covers the largest part of the viewport, the first one on a tie; none
    // when no page is in the view.
    std::optional<int> page_filling_view() const;
    // Pages whose slots meet the viewport extended by a band above and below, in slot order.
    QList<int> visible_page_indexes() const;
    void set_chrome_colors(const QString& viewport_bg, const QString& page_bg, const QString& empty_bg);

signals:
    void gesture(const velumo::viewer::GestureRecord& record);
    void zoom_step(int direction);
    void line_committed(const QString& text);
    void line_cancelled();
    // The pages in or near the view, whenever they may have changed. The other pages' images have
    // been dropped just before.
    void visible_pages_changed(const QList<int>& indexes);

private:
    // A point of the view held in place across a zoom: a page and a fraction of its slot.
    struct Anchor {
        int page = 0;
        QPointF fraction;
        QPoint in_viewport;
    };
    std::optional<Anchor> anchor_at(QPoint in_viewport) const;
    void restore(const Anchor& anchor);
    void scroll_by(QPoint delta);
    void pan(double dx, double dy);
    void report_visible_pages();

    DocumentCanvas* canvas_;               // owned through the scroll area
    std::optional<QPoint> wheel_zoom_at_;  // viewport position of the wheel turn that asked to zoom
};

}  // namespace velumo::viewer
