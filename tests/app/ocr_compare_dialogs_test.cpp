/*
 * Tests the OCR options dialog and the compare dialog on their own, without a main window. ask_ocr
 * runs a modal dialog and returns the choice, so its answer is queued with when_modal before each
 * call. CompareDialog is shown without blocking, which lets a test drive it directly while a
 * signal spy records its jumps and a callback supplies the pictures.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <stdexcept>

#include "dialogs/compare_dialog.h"
#include "dialogs/ocr_dialog.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

TEST(OcrDialog, OffersTheLanguagesAndReturnsTheChoice) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Metin tanıma");
        auto* languages = dialog->findChild<QComboBox*>();
        ASSERT_EQ(languages->count(), 3);
        EXPECT_EQ(languages->currentText(), "Türkçe ve İngilizce");
        EXPECT_EQ(languages->itemText(1), "Türkçe");
        EXPECT_EQ(languages->itemText(2), "İngilizce");
        EXPECT_TRUE(dialog->findChild<QCheckBox*>()->isChecked());
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    auto preset = ask_ocr(nullptr);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->language, "tur+eng");
    EXPECT_TRUE(preset->only_empty);

    when_modal([](QWidget* dialog) {
        // Index 2 is İngilizce, which comes back as eng; the cleared check box comes back as
        // false.
        dialog->findChild<QComboBox*>()->setCurrentIndex(2);
        dialog->findChild<QCheckBox*>()->setChecked(false);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    auto changed = ask_ocr(nullptr);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->language, "eng");
    EXPECT_FALSE(changed->only_empty);

    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(ask_ocr(nullptr));
}

QPixmap filled(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::red);
    return pixmap;
}

TEST(CompareDialog, ShowsTheFirstDifferenceOnOpeningAndJumpsToEachChosenPage) {
    std::vector<int> rendered;
    // Pages are counted from zero here and in the jump signal, while the list shows them from one:
    // 1 and 4 appear as Sayfa 2 and Sayfa 5.
    CompareDialog dialog(nullptr, "özet", {1, 4}, [&](int page) {
        rendered.push_back(page);
        return page == 1 ? filled(1000, 500) : filled(300, 200);
    });
    QSignalSpy jumps(&dialog, &CompareDialog::jump);
    EXPECT_EQ(dialog.windowTitle(), "Karşılaştır");
    EXPECT_EQ(dialog.size(), QSize(760, 560));
    EXPECT_EQ(dialog.page_list()->maximumWidth(), 180);
    auto* preview_area = dialog.findChild<QScrollArea*>();
    EXPECT_EQ(preview_area->widget(), dialog.preview());
    EXPECT_EQ(preview_area->minimumSize(), QSize(420, 360));
    ASSERT_EQ(dialog.page_list()->count(), 2);
    EXPECT_EQ(dialog.page_list()->item(0)->text(), "Sayfa 2");
    EXPECT_EQ(dialog.page_list()->item(1)->text(), "Sayfa 5");
    EXPECT_TRUE(jumps.isEmpty()) << "nothing before the dialog shows";

    dialog.show();
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps[0][0].toInt(), 1);
    // 1000 by 500 is reduced to a width of 680, a factor of 0.68, so the height becomes 340. The
    // 300 by 200 picture below is narrower and keeps its size.
    EXPECT_EQ(dialog.preview()->pixmap().size(), QSize(680, 340)) << "wide pictures are scaled down";

    dialog.page_list()->setCurrentRow(1);
    ASSERT_EQ(jumps.size(), 2);
    EXPECT_EQ(jumps[1][0].toInt(), 4);
    EXPECT_EQ(dialog.preview()->pixmap().size(), QSize(300, 200));
    // One call for each page shown: opening renders the first difference and not the whole list.
    EXPECT_EQ(rendered, (std::vector<int>{1, 4}));

    dialog.findChild<QPushButton*>()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CompareDialog, WithoutDifferencesKeepsThePlaceholder) {
    bool asked = false;
    // With an empty list there is no page to select, so neither the callback nor the jump signal
    // may run.
    CompareDialog dialog(nullptr, "Açık belge 1 sayfa, diğer belge 1 sayfa.", {}, [&](int) {
        asked = true;
        return QPixmap();
    });
    QSignalSpy jumps(&dialog, &CompareDialog::jump);
    dialog.show();
    EXPECT_EQ(dialog.preview()->text(), "Fark görünümü");
    EXPECT_TRUE(jumps.isEmpty());
    EXPECT_FALSE(asked);
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Açık belge 1 sayfa, diğer belge 1 sayfa.")) << texts.join('|').toStdString();
}

TEST(CompareDialog, APictureThatCannotBeMadeIsExplained) {
    // The return type is spelled out because a body that just throws would be deduced as void. The
    // dialog has to catch the exception itself and show its text below the message.
    CompareDialog dialog(nullptr, "", {0}, [](int) -> QPixmap { throw std::runtime_error("bozuk sayfa"); });
    QSignalSpy jumps(&dialog, &CompareDialog::jump);
    dialog.show();
    EXPECT_EQ(dialog.preview()->text(), "Fark görünümü oluşturulamadı.\n\nbozuk sayfa");
    EXPECT_EQ(jumps.size(), 1) << "the page is still shown in the window";
}

}  // namespace
}  // namespace velumo::app
