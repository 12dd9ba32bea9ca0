#pragma once
// The page panel's list: a QListWidget that tells whether the user is dragging a row, so that
// selection changes during a drag do not navigate, and that places a dropped row by the drop
// height alone: above a row's middle goes before it, anywhere above the first row goes first,
// the list's frame included.

#include <QListWidget>

namespace velumo::app {

class ThumbnailList : public QListWidget {
public:
    using QListWidget::QListWidget;
    bool dragging() const { return state() == QAbstractItemView::DraggingState; }
    // The row a row dropped at `position` (viewport coordinates) is put before; count() for the end.
    int drop_row(QPoint position) const;

protected:
    bool event(QEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace velumo::app
