/*
 * Offers the entries of SHRINK_LEVELS in a combo box and returns a copy of the picked one; the box
 * index doubles as the array index, so the rows must keep the array's order.
 */
#include "shrink_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velumo::app {

std::optional<ShrinkLevel> ask_shrink(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("PDF küçült");
    auto* levels = new QComboBox;
    for (const ShrinkLevel& level : SHRINK_LEVELS)
        levels->addItem(QString::fromUtf8(level.label.data(), qsizetype(level.label.size())));
    // Pointer subtraction gives the default's index, which works only while DEFAULT_SHRINK_LEVEL
    // refers to an element of SHRINK_LEVELS itself: the second element gives 1.
    levels->setCurrentIndex(int(&DEFAULT_SHRINK_LEVEL - SHRINK_LEVELS.data()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Yazılar korunur. Resimler seçilen düzeye göre yeniden sıkıştırılır."));
    layout->addWidget(levels);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return SHRINK_LEVELS.at(std::size_t(levels->currentIndex()));
}

}  // namespace velumo::app
