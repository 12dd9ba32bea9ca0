#include "thumbnail_list.h"

#include <QDropEvent>

#include <algorithm>

namespace velumo::app {

int ThumbnailList::drop_row(QPoint position) const {
    for (int row = 0; row < count(); ++row)
        if (position.y() < visualItemRect(item(row)).center().y())
            return row;
    return count();
}

// The border and padding round the viewport are part of the list on screen, but Qt's item view
// ignores drags there: a drop on them counts as one at the nearest point of the viewport.
bool ThumbnailList::event(QEvent* event) {
    if (dragDropMode() != QAbstractItemView::InternalMove)
        return QListWidget::event(event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        drag->setAccepted(drag->source() == this);
        if (drag->isAccepted())
            drag->setDropAction(Qt::MoveAction);
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QRect inner = viewport()->rect();
        const QPoint at = viewport()->mapFrom(this, drop->position().toPoint());
        const QPoint clamped(std::clamp(at.x(), inner.left(), inner.right()),
                             std::clamp(at.y(), inner.top(), inner.bottom()));
        QDropEvent inside(clamped, drop->possibleActions(), drop->mimeData(), drop->buttons(), drop->modifiers());
        dropEvent(&inside);
        drop->setDropAction(inside.dropAction());
        drop->setAccepted(inside.isAccepted());
        return true;
    }
    default:
        return QListWidget::event(event);
    }
}

// Qt's own placement of a drop in the gap before a row depends on the spacing and margins; this
// one depends on the height only. The list moves its own rows only, so the row moved is the
// selected one; the accepted event tells Qt the move is done.
void ThumbnailList::dropEvent(QDropEvent* event) {
    const QList<QListWidgetItem*> dragged = selectedItems();
    if (dragDropMode() == QAbstractItemView::InternalMove && dragged.size() == 1) {
        const int from = row(dragged.front());
        const int to = drop_row(event->position().toPoint());
        if (to != from && to != from + 1)
            model()->moveRow(QModelIndex(), from, QModelIndex(), to);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    QListWidget::dropEvent(event);
}

}  // namespace velumo::app
