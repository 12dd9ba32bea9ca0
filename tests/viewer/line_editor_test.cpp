/*
 * Checks the text editor that opens on top of a page: where it sits, how it grows, and whether
 * closing it commits or cancels. The tests open it through the viewer, send keys, clicks or focus
 * changes, and read the fixture's commit list and cancel counter. Enter, loss of focus, a press
 * outside and a change to another mode commit; Escape and emptying the viewer cancel. An edit ends
 * with at most one signal, so several tests try to end it a second time.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "pointer_events.h"
#include "viewer/line_editor.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::viewer {
namespace {

// Continuous column of two pages. Page 1 starts at 12 + 300 * zoom + 6, which is 318 at zoom 1 and
// 618 at zoom 2.
std::vector<PageSlot> two_pages(double zoom) {
    return build_page_layout(std::vector<QSizeF>(2, QSizeF(400, 300)), zoom, false, true, false, false, 0);
}

// A shown, active window with the viewer and another field that can take the focus.
class InlineEditor : public testing::Test {
protected:
    InlineEditor() : viewer(new Viewer), other(new QLineEdit) {
        auto* layout = new QVBoxLayout(&window);
        // The layout belongs to the window, so adding the widgets makes the window their parent,
        // and it deletes them.
        layout->addWidget(viewer);
        layout->addWidget(other);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the commit on focus loss depends on it. The
        // check is non-fatal because a fatal googletest assertion cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        viewer->set_document(two_pages(1.0), 1.0);
        viewer->set_mode("text");
        QObject::connect(viewer, &Viewer::line_committed, [this](const QString& text) { commits.append(text); });
        QObject::connect(viewer, &Viewer::line_cancelled, [this] { ++cancels; });
    }

    DocumentCanvas* canvas() const { return viewer->canvas(); }
    LineEditor* editor() const { return canvas()->line_editor(); }

    // Declared first: closing the window at the end of a test may still commit.
    QStringList commits;
    int cancels = 0;
    QWidget window;
    Viewer* viewer;
    QLineEdit* other;
};

// Position and font size are scaled and truncated: 10.9 * 1.15 = 12.5 gives 12, and 12 * 1.15 =
// 13.8 gives a 13 pixel font. The editor sits one pixel above the box and is 8 wider and 10 taller
// than it, but at least 220 x 28: 300 * 2 + 8 = 608, while 100 + 8 is raised to 220. A font size
// of 9 is raised to 11, and 0 stands for 12.
TEST_F(InlineEditor, PlacementAndFontFollowBoxZoomAndSize) {
    struct Case {
        QRectF box;
        double zoom, fontsize;
        QRect geometry;
        int pixel_size;
    };
    // Page 1's slot is at (12, 318) at zoom 1 and (12, 618) at zoom 2; at zoom 1.15 at (12, 363).
    const Case cases[] = {
        {QRectF(50, 40, 100, 12), 1.0, 9, QRect(12 + 50, 318 + 40 - 1, 220, 28), 11},
        {QRectF(50, 40, 300, 40), 2.0, 12, QRect(12 + 100, 618 + 80 - 1, 608, 90), 24},
        {QRectF(10.9, 20.9, 100, 12), 1.15, 12, QRect(12 + 12, 363 + 24 - 1, 220, 28), 13},
        {QRectF(10, 20, 100, 12), 1.0, 0, QRect(22, 318 + 19, 220, 28), 12},
    };
    for (const Case& c : cases) {
        viewer->set_document(two_pages(c.zoom), c.zoom);
        viewer->begin_line_edit(c.box, "Merhaba", c.fontsize, 0, 1);
        EXPECT_TRUE(canvas()->editing());
        EXPECT_EQ(editor()->geometry(), c.geometry) << c.zoom;
        EXPECT_EQ(editor()->font().pixelSize(), c.pixel_size) << c.zoom;
        EXPECT_TRUE(editor()->hasFocus());
        viewer->cancel_line_edit();
    }
}

TEST_F(InlineEditor, EveryLineShowsAtEveryZoomAlsoAfterTypingANewLine) {
    // Four lines of 12 pt text 14 pt apart: the box on the page is 3 x 14 + 12 tall.
    for (double zoom : {1.0, 2.0, 3.0}) {
        viewer->set_document(two_pages(zoom), zoom);
        viewer->begin_line_edit(QRectF(20, 20, 300, 54), "Bir\nİki\nÜç\nDört", 12, 0, 1);
        QCoreApplication::processEvents();
        // A scroll range of 0 means that no line is hidden. After the fifth line is typed this
        // holds only if the editor has grown beyond the height it got from the box.
        EXPECT_EQ(editor()->verticalScrollBar()->maximum(), 0) << zoom;
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor(), "Bes");
        QCoreApplication::processEvents();
        EXPECT_EQ(editor()->verticalScrollBar()->maximum(), 0) << zoom;
        viewer->cancel_line_edit();
    }
}

TEST_F(InlineEditor, ZoomingMovesAndResizesTheOpenEditor) {
    viewer->begin_line_edit(QRectF(50, 40, 300, 40), "Merhaba", 12, 0, 1);
    EXPECT_EQ(editor()->geometry(), QRect(62, 357, 308, 50));
    // A new layout that still holds the page keeps the edit open and places it again from the page
    // box: 12 + 50 * 2 = 112 and 618 + 40 * 2 - 1 = 697.
    viewer->set_document(two_pages(2.0), 2.0);
    EXPECT_TRUE(canvas()->editing());
    EXPECT_EQ(editor()->geometry(), QRect(112, 697, 608, 90));
    EXPECT_EQ(editor()->font().pixelSize(), 24);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(InlineEditor, PageDefaultsToTheFirstSlotAndTheCaretIsClamped) {
    // Not continuous with current page 2, so page 2 has the single slot, at (12, 12). The calls
    // below leave the page argument out and land there. The text has five characters, so a caret
    // of 99 becomes 5 and -4 becomes 0.
    viewer->set_document(
        build_page_layout(std::vector<QSizeF>(4, QSizeF(400, 300)), 1.0, false, false, false, false, 2), 1.0);
    const std::pair<int, int> cases[] = {{2, 2}, {99, 5}, {-4, 0}};
    for (const auto& [cursor, expected] : cases) {
        viewer->begin_line_edit(QRectF(0, 0, 100, 12), "Şeker", 12, cursor);
        EXPECT_EQ(editor()->textCursor().position(), expected) << cursor;
        EXPECT_EQ(editor()->geometry().topLeft(), QPoint(12, 11));  // the only slot, page 2
    }
    EXPECT_TRUE(commits.isEmpty());  // a new edit replaces the open one without a commit
    EXPECT_EQ(cancels, 0);
}

TEST_F(InlineEditor, ShiftEnterBreaksTheLineAndEnterCommitsOnce) {
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Eski satır", 12, 10, 0);
    QTest::keyClicks(editor(), " bir");
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor(), "yeni");
    QTest::keyClick(editor(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(commits, QStringList{"Eski satır bir\nyeni"});
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(canvas()->editing());
    // The edit is already closed, so neither this call nor the focus change may commit it again.
    viewer->commit_line_edit();
    other->setFocus();
    EXPECT_EQ(commits.size(), 1);
}

TEST_F(InlineEditor, EscCancelsOnceAndDropsTheText) {
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Eski", 12, 0, 0);
    QTest::keyClicks(editor(), "yeni");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_FALSE(canvas()->editing());
    viewer->commit_line_edit();
    viewer->cancel_line_edit();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(InlineEditor, LosingTheFocusCommitsOnce) {
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Bir", 12, 3, 0);
    QTest::keyClicks(editor(), " iki");
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(commits, QStringList{"Bir iki"});

    // Another application window becoming active.
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Üç", 12, 0, 0);
    // Activating another window takes the focus away without any widget in the first window
    // gaining it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(commits, (QStringList{"Bir iki", "Üç"}));
    EXPECT_EQ(cancels, 0);
}

TEST_F(InlineEditor, DestroyingTheViewerWithAnOpenEditEmitsNothing) {
    auto* alone = new Viewer;
    alone->show();
    alone->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alone));
    alone->set_document(two_pages(1.0), 1.0);
    alone->begin_line_edit(QRectF(10, 10, 200, 20), "Metin", 12, 0, 0);
    ASSERT_TRUE(alone->canvas()->line_editor()->hasFocus());
    // Connected after the edit is open, so the counter sees what the teardown emits. Deleting a
    // focused editor can make it lose the focus, which would otherwise count as a commit.
    int signals_after_teardown = 0;
    QObject::connect(alone, &Viewer::line_committed, [&] { ++signals_after_teardown; });
    QObject::connect(alone, &Viewer::line_cancelled, [&] { ++signals_after_teardown; });
    delete alone;
    EXPECT_EQ(signals_after_teardown, 0);
}

TEST_F(InlineEditor, CommitWithoutAnOpenEditorEmitsNothing) {
    viewer->commit_line_edit();
    viewer->cancel_line_edit();
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(InlineEditor, ModeChangesCommitUnlessTheModeIsText) {
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Metin", 12, 0, 0);
    // Setting the mode that is already active leaves the edit open; changing to another one
    // commits before the test reads the new mode.
    viewer->set_mode("text");
    EXPECT_TRUE(canvas()->editing());
    viewer->set_mode("select");
    EXPECT_EQ(commits, QStringList{"Metin"});
    EXPECT_EQ(canvas()->mode(), "select");
}

TEST_F(InlineEditor, EmptyingTheViewerCancels) {
    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Metin", 12, 0, 0);
    viewer->show_empty();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_FALSE(canvas()->editing());
}

TEST_F(InlineEditor, PressInsideTheEditorMovesTheCaretAndOutsideCommitsFirst) {
    std::vector<GestureRecord> gestures;
    QObject::connect(viewer, &Viewer::gesture, [&](const GestureRecord& g) { gestures.push_back(g); });
    // The window rewrites the page on the commit, which lays the pages out again at another zoom.
    QObject::connect(viewer, &Viewer::line_committed, [this] { viewer->set_document(two_pages(2.0), 2.0); });

    viewer->begin_line_edit(QRectF(10, 10, 200, 20), "Merhaba dünya", 12, 0, 0);
    const QRect box = editor()->geometry();
    // Clicks to the right of the text, which puts the caret after its 13th character.
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(box.width() - 10, box.height() / 2));
    EXPECT_EQ(editor()->textCursor().position(), 13);
    // Sent straight to the canvas, within the editor's rectangle: it must neither commit nor start
    // a gesture.
    test::press(canvas(), box.center());  // reaches the canvas only if something passes it on
    test::release(canvas(), box.center());
    EXPECT_TRUE(canvas()->editing());
    EXPECT_TRUE(gestures.empty());

    // The press first commits, the handler above replaces the layout during that commit, and the
    // press is then located on the new slots: (100 - 12) / 2 = 44 and (250 - 12) / 2 = 119. Slots
    // looked up before the commit would give (88, 238).
    test::press(canvas(), {100, 250});
    test::release(canvas(), {100, 250});
    EXPECT_EQ(commits, QStringList{"Merhaba dünya"});
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, "click");
    EXPECT_EQ(gestures[0].page, 0);
    EXPECT_EQ(gestures[0].p1, QPointF(44, 119));  // on the new layout, at zoom 2
}

}  // namespace
}  // namespace velumo::viewer
