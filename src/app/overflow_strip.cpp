/*
 * Lays widgets out in one row and moves those that do not fit into a menu behind a "»" button.
 * Adding, resizing and showing all lead to arrange(), which records in shown_ how many leading
 * items are placed. hidden_items() returns the rest, and fill_menu() makes menu entries of them
 * that click the hidden buttons. The order of items_ is thus both the order on screen and the
 * order in which items give way, the last ones first.
 */
#include "overflow_strip.h"

#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace velumo::app {

namespace {

constexpr int MARGIN = 8;
constexpr int SPACING = 4;

}  // namespace

OverflowStrip::OverflowStrip(QWidget* parent) : QWidget(parent), more_(new QToolButton(this)), menu_(new QMenu(this)) {
    more_->setText("»");
    more_->setToolTip("Sığmayan komutlar");
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setMenu(menu_);
    more_->hide();
    connect(menu_, &QMenu::aboutToShow, this, &OverflowStrip::fill_menu);
    // Ignoring the width hint lets the layout make the strip narrower than its items, which is
    // when the menu is needed.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OverflowStrip::add(QWidget* item) {
    item->setParent(this);
    items_.append(item);
    updateGeometry();
    arrange();
}

// Works because the visible items are always an unbroken run from the start of the list.
QList<QWidget*> OverflowStrip::hidden_items() const { return items_.mid(shown_); }

QSize OverflowStrip::sizeHint() const {
    int width = 2 * MARGIN;
    int height = more_->sizeHint().height();
    for (const QWidget* item : items_) {
        width += item->sizeHint().width() + SPACING;
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height + 8};
}

// Only "»" has to fit, since every item can move into the menu.
QSize OverflowStrip::minimumSizeHint() const { return {2 * MARGIN + more_->sizeHint().width(), sizeHint().height()}; }

void OverflowStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void OverflowStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    arrange();
}

// Buttons keep their natural size, centred in the row's height; whatever would reach past the
// right edge (leaving room for "»") goes into the menu, with any rule left dangling before it.
void OverflowStrip::arrange() {
    const int available = width() - MARGIN;
    int total = MARGIN;
    for (const QWidget* item : items_)
        total += item->sizeHint().width() + SPACING;
    // The gap after the last item does not count. Three items 40 wide give a total of 140 and need
    // 136, so a strip 144 wide shows them all; at 143 the menu button appears and takes its own
    // room from the limit.
    const bool overflowing = total - SPACING > available;
    const int limit = overflowing ? available - more_->sizeHint().width() - SPACING : available;
    int x = MARGIN;
    shown_ = 0;
    for (QWidget* item : items_) {
        QSize size = item->sizeHint();
        if (!qobject_cast<QToolButton*>(item))
            size.setHeight(height() - 2 * SPACING);  // a rule spans the row
        // The first test fails for every item after one that did not fit. A narrower later item
        // therefore cannot slip in, and the order stays intact.
        if (shown_ == items_.indexOf(item) && x + size.width() <= limit) {
            item->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width() + SPACING;
            ++shown_;
        }
    }
    while (shown_ > 0 && !qobject_cast<QToolButton*>(items_[shown_ - 1]))
        --shown_;
    // Visibility is set after the dangling rules are dropped, so a rule that was given a place
    // above is hidden again here.
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setVisible(i < shown_);
    more_->setVisible(overflowing);
    if (overflowing) {
        const QSize size = more_->sizeHint();
        more_->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    }
}

// Built when opened, so that enabled and checked states are those of the buttons now.
void OverflowStrip::fill_menu() {
    menu_->clear();
    for (QWidget* item : hidden_items()) {
        auto* button = qobject_cast<QToolButton*>(item);
        if (!button) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(button->text());
        action->setToolTip(button->toolTip());
        action->setEnabled(button->isEnabled());
        action->setCheckable(button->isCheckable());
        action->setChecked(button->isChecked());
        // Clicking the button itself runs whatever is connected to it and updates its checked
        // state. With the button as context, the connection ends when the button is destroyed.
        connect(action, &QAction::triggered, button, [button] { button->click(); });
    }
}

}  // namespace velumo::app
