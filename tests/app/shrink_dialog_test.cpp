/*
 * Drives the modal quality dialog through ask_shrink. An answer is registered with when_modal
 * before each call, because the call comes back only after the dialog has closed. The tests then
 * compare the returned max_edge and quality with the row that was selected in the combo box.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "dialogs/shrink_dialog.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

TEST(ShrinkDialog, OffersThreeLevelsWithTheMiddleOneChosen) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "PDF küçült");
        EXPECT_EQ(dialog->findChild<QLabel*>()->text(),
                  "Yazılar korunur. Resimler seçilen düzeye göre yeniden sıkıştırılır.");
        auto* levels = dialog->findChild<QComboBox*>();
        ASSERT_EQ(levels->count(), 3);
        EXPECT_EQ(levels->itemText(0), "Hafif — kalite yüksek");
        EXPECT_EQ(levels->itemText(1), "Orta — dengeli");
        EXPECT_EQ(levels->itemText(2), "Güçlü — dosya daha küçük");
        // OK is clicked without touching the combo box, so the 1600 and 65 checked below belong to
        // the preselected row.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const auto chosen = ask_shrink(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->max_edge, 1600);
    EXPECT_EQ(chosen->quality, 65);
}

TEST(ShrinkDialog, ReturnsTheChosenPairOrNothingOnCancel) {
    const std::pair<int, std::pair<int, int>> picks[] = {{0, {2200, 82}}, {2, {1100, 45}}};
    for (const auto& [index, pair] : picks) {
        // The init-capture copies the index into the closure; a structured binding cannot be
        // captured directly before C++20.
        when_modal([index = index](QWidget* dialog) {
            dialog->findChild<QComboBox*>()->setCurrentIndex(index);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        const auto chosen = ask_shrink(nullptr);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(std::pair(chosen->max_edge, chosen->quality), pair);
    }
    // Rejecting the dialog must give an empty result, not the preselected pair.
    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(ask_shrink(nullptr));
}

}  // namespace
}  // namespace velumo::app
