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
    void set_document(std::vector<PageSlot> page_slots, double zoom, int view_rotation = 0);
    void set_page_pixmap(int index, const QImage& image,
                         const std::optional<QList<OverlayRecord>>& overlays = std::nullopt);
    void show_empty();
    // Commits an open inline edit unless the new mode is "text".
    void set_mode(const QString& mode);
    void begin_line_edit(const QRectF& box, const QString& text, double fontsize, int cursor = 0,
                         std::optional<int> page = std::nullopt);
    void commit_line_edit();
    void cancel_line_edit();
    void ensure_page_visible(int index);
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
    void pan(double dx, double dy);
    void report_visible_pages();

    DocumentCanvas* canvas_;  // owned through the scroll area
};

}  // namespace velumo::viewer
