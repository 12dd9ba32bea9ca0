#pragma once
// A row of buttons that never scrolls or clips: the buttons that do not fit the width are hidden
// and offered, in order, in the menu of a "»" button at the row's end.

#include <QList>
#include <QWidget>

class QMenu;
class QToolButton;

namespace velumo::app {

class OverflowStrip : public QWidget {
    Q_OBJECT
public:
    explicit OverflowStrip(QWidget* parent = nullptr);

    // Tool buttons and separator rules, left to right.
    void add(QWidget* item);
    QToolButton* overflow_button() const { return more_; }
    // The items hidden for want of room.
    QList<QWidget*> hidden_items() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange();
    void fill_menu();

    QList<QWidget*> items_;
    int shown_ = 0;  // items_[0, shown_) are on the row
    QToolButton* more_;
    QMenu* menu_;
};

}  // namespace velumo::app
