#pragma once
// The page panel's list: a QListWidget that tells whether the user is dragging a row, so that
// selection changes during a drag do not navigate.

#include <QListWidget>

namespace velumo::app {

class ThumbnailList : public QListWidget {
public:
    using QListWidget::QListWidget;
    bool dragging() const { return state() == QAbstractItemView::DraggingState; }
};

}  // namespace velumo::app
