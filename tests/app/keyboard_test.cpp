// The keyboard and the texts a new user meets first: standard shortcuts as Linux users type
// them, Ctrl+Z straight after an inline edit, key names in tooltips, Qt's own buttons in Turkish.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "engine/text/plain_text.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "translations.h"
#include "viewer/pointer_events.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

// Keys reach widgets through the focus, so each test needs an active window and, where it matters,
// sets the focus itself before typing.
class Keyboard : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->activateWindow();
        // Activation is asynchronous, so it is awaited. A fatal failure in SetUp() keeps the test
        // body from running with keys that would go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        open(test::fixture("lo-rapor.pdf"));
    }
    // A key as the user types it: to whichever widget has the focus.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Looked up for every key, because closing an editor or clicking moves the focus. Without
        // a focused widget the key goes to the window.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
    }
    // Read from the document, not the screen, so it shows what an edit or undo really changed.
    std::string page_text() { return engine::page_plain_text(window->controller().session().doc(), 0); }
    std::size_t undo_count() { return window->controller().session().undo_count(); }
    // The inline editor on the first paragraph of page 1, with the focus; null when it did not open.
    QPlainTextEdit* open_inline_editor() {
        window->mode_buttons("text").front()->click();
        const QPointF at = on_canvas(0, 110, 160);  // its first line, which a short rewrite still covers
        test::press(canvas(), at);
        test::release(canvas(), at);
        // The editor is a child of the canvas and may exist while hidden, hence the visibility
        // check as well as the null check.
        auto* editor = canvas()->findChild<QPlainTextEdit*>();
        if (!editor || !editor->isVisible())
            return nullptr;
        editor->setFocus();
        return editor;
    }
};

TEST_F(Keyboard, UndoRightAfterAnInlineEditAndRedoByEitherKey) {
    QPlainTextEdit* editor = open_inline_editor();
    ASSERT_TRUE(editor);
    // Selecting everything makes the insertion replace the paragraph instead of adding to it.
    editor->selectAll();
    editor->insertPlainText("Yeni metin");
    // Return commits the edit as one undo step.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(undo_count(), 1u);

    // Sent to whatever holds the focus after the editor closes, which is the point: the key must
    // reach the document's history. The count then runs 1, 0, 1, 0, 1 through both redo keys.
    type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo_count(), 0u) << "Ctrl+Z straight after the edit undoes it";
    type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(undo_count(), 1u);
    EXPECT_NE(page_text().find("Yeni metin"), std::string::npos);
    type(Qt::Key_Z, Qt::ControlModifier);
    type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(undo_count(), 1u);
}

// The history keeps more than the few steps it once kept: twenty rewrites of one paragraph are all
// undone, back to the text the file had.
TEST_F(Keyboard, TwentySuccessiveEditsCanAllBeUndone) {
    const std::string original = page_text();
    for (int edit = 1; edit <= 20; ++edit) {
        // Opened afresh for each edit, since Return ends the previous one; the click must still
        // hit the rewritten paragraph.
        QPlainTextEdit* editor = open_inline_editor();
        ASSERT_TRUE(editor) << edit;
        editor->selectAll();
        // Edit 3 writes "Metin 3" six times with single spaces between, the last space trimmed.
        // The number makes every edit differ from the one before.
        editor->insertPlainText(QString("Metin %1 ").arg(edit).repeated(6).trimmed());
        QTest::keyClick(editor, Qt::Key_Return);
    }
    ASSERT_EQ(undo_count(), 20u);
    EXPECT_NE(page_text().find("Metin 20"), std::string::npos);
    for (int step = 0; step < 20; ++step)
        type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page_text(), original);
    // One undo more than there are edits: the history is empty, and the user is told so.
    type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(status(), "Geri alınacak işlem yok.");
}

TEST_F(Keyboard, HomeAndEndAloneGoToTheFirstAndLastPageFromThePage) {
    // A reference, so each check below reads the page index as it is at that moment.
    const int& page = window->controller().view().page_index;
    viewer()->setFocus();
    type(Qt::Key_End, Qt::NoModifier);
    // The report has two pages and indexes start at 0, so the last is 1.
    EXPECT_EQ(page, 1);
    type(Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(page, 0);

    // A text field keeps them for its line: the search field, the inline editor.
    search_edit()->setFocus();
    search_edit()->setText("kütüphane");
    // Starts at the front so that End has to move the cursor; it stops at 9, the letters of
    // "kütüphane", counted as characters and not as UTF-8 bytes.
    search_edit()->setCursorPosition(0);
    type(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(search_edit()->cursorPosition(), 9);
    EXPECT_EQ(page, 0);
    QPlainTextEdit* editor = open_inline_editor();
    ASSERT_TRUE(editor);
    // The same for the editor: from position 0 any movement shows that it received the key, while
    // the page stays at 0.
    editor->moveCursor(QTextCursor::Start);
    type(Qt::Key_End, Qt::NoModifier);
    EXPECT_GT(editor->textCursor().position(), 0);
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(Keyboard, ControlShiftSOpensSaveAs) {
    QString title;
    // The title is copied before the dialog is rejected, and rejecting it means nothing is saved.
    test::when_modal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(title, "Kaydet");  // the save-as file dialog
}

TEST_F(Keyboard, TooltipsNameThisPlatformsKeys) {
    QStringList tips;
    // Only tooltips with a parenthesis are collected, as that is where the key names stand.
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->toolTip().contains("("))
            tips << widget->toolTip();
    // Also proves that the list is not empty; otherwise the loop below would pass without checking
    // anything.
    EXPECT_TRUE(tips.contains("Kaydet (Ctrl+S)")) << tips.join(" | ").toStdString();
    EXPECT_TRUE(tips.contains("Farklı kaydet (Ctrl+Shift+S)"));
    for (const QString& tip : tips)
        EXPECT_FALSE(tip.contains("⌘") || tip.contains("⇧")) << tip.toStdString();
}

TEST(QtTranslations, StandardButtonsAreTurkish) {
    // Must come before the box is built, because the buttons take their texts when they are
    // created.
    ASSERT_TRUE(install_qt_translations(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok |
                         QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Discard);
    QStringList texts;
    // Buttons are fetched by role, so the order does not depend on the platform's layout. The "&"
    // that marks a keyboard mnemonic is removed before comparing.
    for (auto which : {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Ok, QDialogButtonBox::Cancel,
                       QDialogButtonBox::Save, QDialogButtonBox::Discard})
        texts << box.button(which)->text().remove('&');
    EXPECT_EQ(texts, (QStringList{"Evet", "Hayır", "Tamam", "İptal", "Kaydet", "Gözardı Et"}))
        << texts.join(", ").toStdString();
}

TEST(QtTranslations, TheFileDialogsWordsAreTurkishToo) {
    ASSERT_TRUE(install_qt_translations(*QCoreApplication::instance()));
    QFileSystemModel model;
    const QString folder = QString::fromStdString(test::scratch_dir().string());
    const QModelIndex index = model.index(folder);
    EXPECT_EQ(model.type(index), "Klasör");
    // QLocale() is the default locale, so this checks that installing the translations set it too,
    // not only the texts.
    EXPECT_EQ(QLocale().language(), QLocale::Turkish);
}

TEST(QtTranslations, OnlyTheCLocaleNamesNoLanguage) {
    // The first non-empty value decides, in the order LC_ALL, LC_MESSAGES, LANG.
    struct Case {
        QByteArray lc_all, lc_messages, lang;
        bool names;
    };
    // "C" and "POSIX" name no language, with or without an encoding: "C.UTF-8" is false. An
    // "en_GB.UTF-8" in LC_MESSAGES counts although LANG is "C".
    const Case cases[] = {
        {"", "", "", false},           {"", "", "C.UTF-8", false},
        {"POSIX", "", "", false},      {"C", "", "tr_TR.UTF-8", false},  // LC_ALL wins
        {"", "", "tr_TR.UTF-8", true}, {"", "en_GB.UTF-8", "C", true},
        {"de_DE.UTF-8", "", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_a_language(c.lc_all, c.lc_messages, c.lang), c.names) << c.lc_all.data() << c.lang.data();
}

}  // namespace
}  // namespace velumo::app
