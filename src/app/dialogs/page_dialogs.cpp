/*
 * Asks two questions about pages: in what order they should stand, and how to split them. The
 * reorder dialog keeps its answer in the list widget itself: each item carries its original index,
 * so moving rows and then reading them from top to bottom gives the new order. The split dialog
 * returns a mode name with a range text, which is left unparsed for the caller.
 */
#include "page_dialogs.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialog_buttons.h"

namespace velumo::app {

namespace {

// Moves the selected row one place; the moved row stays selected.
void move_selected(QListWidget* list, int delta) {
    const int row = list->currentRow();
    // Qt keeps current and selected apart: a row can be current without being selected, and then
    // nothing moves.
    if (row < 0 || !list->currentItem()->isSelected())
        return;
    const int target = row + delta;
    if (target < 0 || target >= list->count())
        return;
    // takeItem hands the item over to this code until insertItem gives it back to the list. The
    // target needs no correction for the gap: in A B C, moving row 1 down leaves A C, and
    // inserting at 2 gives A C B.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    // Taking the item out makes the list pick another current row; without this line the next
    // click would move the wrong page.
    list->setCurrentRow(target);
}

}  // namespace

std::optional<std::vector<int>> ask_reorder(QWidget* parent, int page_count) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Sayfa sırası");
    auto* list = new QListWidget;
    for (int i = 0; i < page_count; ++i) {
        auto* item = new QListWidgetItem(QString("Sayfa %1").arg(i + 1));
        item->setData(Qt::UserRole, i);
        list->addItem(item);
    }
    auto* up = new QPushButton("Yukarı");
    auto* down = new QPushButton("Aşağı");
    QObject::connect(up, &QPushButton::clicked, list, [list] { move_selected(list, -1); });
    QObject::connect(down, &QPushButton::clicked, list, [list] { move_selected(list, 1); });
    auto* moves = new QHBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addLayout(moves);
    layout->addWidget(ok_cancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Position in the result is the new place, the value is the old index from 0: with three
    // pages, moving the last up once gives 0, 2, 1. Rows are only moved, so each index appears
    // exactly once.
    std::vector<int> order;
    for (int row = 0; row < list->count(); ++row)
        order.push_back(list->item(row)->data(Qt::UserRole).toInt());
    return order;
}

std::optional<std::pair<QString, QString>> ask_split(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Sayfaları ayır");
    auto* current = new QRadioButton("Yalnızca bu sayfa");
    auto* ranges = new QRadioButton("Aralık");
    auto* range_text = new QLineEdit;
    range_text->setPlaceholderText("1-3, 5");
    auto* each = new QRadioButton("Her sayfa ayrı dosya");
    current->setChecked(true);
    // Typing a range means that range.
    QObject::connect(range_text, &QLineEdit::textEdited, ranges, [ranges] { ranges->setChecked(true); });
    // The group is exclusive, so checking one button unchecks the others and one mode is set when
    // the dialog closes.
    auto* group = new QButtonGroup(&dialog);
    for (QRadioButton* button : {current, ranges, each})
        group->addButton(button);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(current);
    layout->addWidget(ranges);
    layout->addWidget(range_text);
    layout->addWidget(each);
    layout->addWidget(ok_cancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The range goes out exactly as typed, even when empty; the other two modes carry an empty
    // string in its place.
    if (ranges->isChecked())
        return std::pair<QString, QString>{"ranges", range_text->text()};
    return std::pair<QString, QString>{each->isChecked() ? "each" : "current", QString()};
}

}  // namespace velumo::app
