/*
 * Drives the input dialogs as a user would and checks what comes back. A handler is given to
 * when_modal before the blocking call, fills in and closes the dialog while it is open, and the
 * test then reads the returned value; a cancel, or blank input where text is required, must give
 * an empty result. TextBoxDialog is also built directly, without being run, to check its start
 * values.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "dialogs/input_dialogs.h"
#include "dialogs/page_dialogs.h"
#include "dialogs/text_box_dialog.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

// Clicks the Ok button instead of calling accept(), so the dialog's own handling of Ok is
// exercised. The dialog has to hold a button box with that button.
void press_ok(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

TEST(TextBoxDialog, StartSizeIsClampedAndRoundedHalfToEven) {
    // Ties go to the even number: 12.5 becomes 12 and 13.5 becomes 14. Sizes are held within 6 to
    // 96, but 0 shows 12 instead of the lower limit.
    const std::pair<double, int> cases[] = {{120, 96}, {0, 12}, {12.5, 12}, {13.5, 14}, {3, 6}, {14, 14}};
    for (auto [given, shown] : cases) {
        TextBoxDialog dialog(nullptr, "Metin ekle", "", given, {0, 0, 0});
        EXPECT_EQ(dialog.size_box()->value(), shown) << given;
    }
}

TEST(TextBoxDialog, SwatchShowsTheColourTruncatedWithItsLabelReadable) {
    // 0.5 × 255 is 127.5, cut to 127, which is 7f; rounding would give 80.
    EXPECT_EQ(color_hex({0.5, 0.5, 0.5}), "#7f7f7f");
    const std::pair<Rgb, const char*> cases[] = {
        {{1, 0, 0.5}, "background: #ff007f; color: #ffffff; border: 1px solid #cfd4dc;"},
        {{0, 0, 0}, "background: #000000; color: #ffffff; border: 1px solid #cfd4dc;"},
        {{1, 1, 0.6}, "background: #ffff99; color: #1c2430; border: 1px solid #cfd4dc;"},
    };
    // Of these three, just the light yellow takes a dark label; the saturated pink and the black
    // keep it white.
    for (const auto& [colour, sheet] : cases) {
        TextBoxDialog dialog(nullptr, "Metin ekle", "", 14, colour);
        EXPECT_EQ(dialog.swatch()->styleSheet(), sheet);
    }
}

TEST(TextBoxDialog, ReturnsTextUntrimmedWithSizeAndColour) {
    when_modal([](QWidget* dialog) {
        auto* box = static_cast<TextBoxDialog*>(dialog);
        box->text_edit()->setText("  İğdır  ");
        box->size_box()->setValue(20);
        press_ok(dialog);
    });
    auto result = ask_text(nullptr, "Metin ekle", "", 14, {0.2, 0.4, 0.6});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "  İğdır  ");
    EXPECT_DOUBLE_EQ(result->size, 20);
    EXPECT_EQ(result->color, (Rgb{0.2, 0.4, 0.6}));  // the colour dialog was not used
}

TEST(TextBoxDialog, BlankTextOrCancelGivesNothing) {
    when_modal([](QWidget* dialog) {
        static_cast<TextBoxDialog*>(dialog)->text_edit()->setText("   ");
        press_ok(dialog);
    });
    EXPECT_FALSE(ask_text(nullptr, "Metin ekle"));
    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // The start text is not blank, so it is the cancel that empties the result.
    EXPECT_FALSE(ask_text(nullptr, "Metin ekle", "dolu"));
}

TEST(InputDialogs, PasswordNoteAndFieldName) {
    when_modal([](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        EXPECT_EQ(input->windowTitle(), "Parola");
        EXPECT_EQ(input->labelText(), "Bu dosya parola istiyor:\n/belgeler/gizli.pdf");
        EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
        input->accept();  // OK without typing
    });
    auto password = ask_password(nullptr, "/belgeler/gizli.pdf");
    // An empty password is still an answer, distinct from a cancelled prompt.
    ASSERT_TRUE(password);
    EXPECT_EQ(*password, "");

    when_modal([](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        EXPECT_EQ(input->windowTitle(), "Not");
        input->setTextValue("  birinci satır\nikinci  \n");
        input->accept();
    });
    // Outer blanks and the last line break go, the inner break stays. A missing result would show
    // up as "yok".
    EXPECT_EQ(ask_note(nullptr).value_or("yok"), "birinci satır\nikinci");

    when_modal([](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        EXPECT_EQ(input->textValue(), "alan_2");
        input->setTextValue("  adres ");
        input->accept();
    });
    EXPECT_EQ(ask_field_name(nullptr, "alan_2").value_or("yok"), "adres");

    when_modal([](QWidget* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue("   ");
        static_cast<QInputDialog*>(dialog)->accept();
    });
    // Unlike an empty password, a blank field name accepted with OK counts as no answer.
    EXPECT_FALSE(ask_field_name(nullptr, "alan"));
}

// In the note, Tab moves on as in every other field; Ctrl+Tab writes a tab.
TEST(InputDialogs, TabLeavesTheNoteAndControlTabWritesOne) {
    when_modal([](QWidget* dialog) {
        auto* edit = dialog->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(edit);
        // The editor needs the focus first, or its loss after the plain Tab would prove nothing.
        edit->setFocus();
        QTest::keyClicks(edit, "a");
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(edit, "b");
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_FALSE(edit->hasFocus()) << "Tab moved the focus on";
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(ask_note(nullptr).value_or("yok"), "a\tb");
}

TEST(SplitDialog, TypingARangeChoosesIt) {
    when_modal([](QWidget* dialog) {
        // Nothing but the range is typed, yet the result must be "ranges": the text alone selects
        // that choice.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(), "2-4, 7");
        press_ok(dialog);
    });
    EXPECT_EQ(ask_split(nullptr), (std::pair<QString, QString>{"ranges", "2-4, 7"}));
    when_modal(press_ok);  // nothing typed: the current page
    EXPECT_EQ(ask_split(nullptr), (std::pair<QString, QString>{"current", ""}));
}

TEST(InputDialogs, ConfirmIsTrueOnlyForYes) {
    when_modal([](QWidget* dialog) {
        auto* box = static_cast<QMessageBox*>(dialog);
        EXPECT_EQ(box->windowTitle(), "Velumo Pro");
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(confirm(nullptr, "Sayfa 2 silinsin mi?"));
    when_modal([](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->button(QMessageBox::No)->click(); });
    EXPECT_FALSE(confirm(nullptr, "Sayfa 2 silinsin mi?"));
    // Dismissing the box without a button must count as a no.
    when_modal([](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->reject(); });
    EXPECT_FALSE(confirm(nullptr, "Sayfa 2 silinsin mi?"));
}

}  // namespace
}  // namespace velumo::app
