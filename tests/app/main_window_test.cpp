/*
 * Drives a whole main window through its widgets and its controller, then reads back titles, tab
 * texts, labels, status messages, stored settings and session state. Window tests start from the
 * fixture's window, bring files in with open(), and act by clicks, keys or direct calls. The page
 * cache and the opening size are checked first, without a window. A modal dialog blocks the call
 * that opens it, so its answer has to be armed with when_modal beforehand. The search tests at the
 * end hold the worker on a latch, which fixes the order of events between it and the window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>

#include "controller/background_search.h"
#include "controller/page_cache.h"
#include "core/atomic_write.h"
#include "core/file_size.h"
#include "main_window.h"
#include "overflow_strip.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"
#include "window_fixture.h"
#include "window_size.h"

namespace velumo::app {
namespace {

using test::when_modal;

using test::fixture;
using test::pdf_file;
using Window = test::WindowTest;

// Twenty-five inserts into a cache that keeps 24 push out the first one, page 0. The later lookups
// all ask for page 24, which is still held, and the misses among them differ from the stored key
// in one part, so that part alone explains the miss.
TEST(PageCacheTest, KeepsTheNewest24AndKeysOnEverythingThatChangesPixels) {
    PageCache cache;
    for (int page = 0; page < 25; ++page)
        cache.insert(PageCacheKey::make(1, page, 1.15, 1.0, false, false), QImage(1, 1, QImage::Format_RGB32));
    EXPECT_EQ(cache.size(), 24u);
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 0, 1.15, 1.0, false, false)));
    // 1.1504 and 1.15 both round to 1.150, so the two zooms share one entry.
    EXPECT_TRUE(cache.find(PageCacheKey::make(1, 24, 1.1504, 1.0, false, false)));  // zoom to 3 decimals
    EXPECT_FALSE(cache.find(PageCacheKey::make(2, 24, 1.15, 1.0, false, false)));   // another document object
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 24, 1.15, 2.0, false, false)));
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 24, 1.15, 1.0, true, false)));
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 24, 1.15, 1.0, false, true)));
}

// The window, its frame included, stays within the screen's available area.
TEST(WindowSize, FitsTheScreenWithItsFrame) {
    struct Case {
        QSize available, size, minimum;
        bool maximized;
    };
    // The expected sizes leave 16 pixels of width and 48 of height for the frame: 1280 x 800 gives
    // 1264 x 752. From 1440 x 870, 1424 x 822 would remain, so the full 1280 x 820 fits. Where it
    // does not fit, the window opens maximized, as at 1366 x 728, wide enough but with only 728 -
    // 48 = 680 of height. At 1024 x 600 the minimum height comes down to 552 as well, or it would
    // exceed the opening size.
    const Case cases[] = {
        {{1920, 1050}, {1280, 820}, {960, 640}, false}, {{1440, 870}, {1280, 820}, {960, 640}, false},
        {{1280, 800}, {1264, 752}, {960, 640}, true},   {{1366, 728}, {1280, 680}, {960, 640}, true},
        {{1024, 600}, {1008, 552}, {960, 552}, true},
    };
    for (const Case& c : cases) {
        // The screen size is streamed because the same three checks run for each case, and the
        // line alone would not tell which one failed.
        EXPECT_EQ(first_window_size(c.available), c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(minimum_window_size(c.available), c.minimum) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(opens_maximized(c.available), c.maximized) << c.available.width() << "x" << c.available.height();
    }
}

// Full screen is left in two ways, by Escape and by a second toggle, and both have to bring back
// the maximized state instead of a normal window.
TEST_F(Window, LeavingFullScreenGivesBackAMaximizedWindow) {
    window->showMaximized();
    window->views().toggle_fullscreen();
    EXPECT_TRUE(window->isFullScreen());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->isMaximized());
    window->views().toggle_fullscreen();
    window->views().toggle_fullscreen();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(status(), "Tam ekrandan çıkıldı");
}

// With no file open there is still one tab, "Boş", and the zoom label shows 115%.
// OpeningShowsTheFileFittedToTheWidth relies on that value as the one that fitting must change.
TEST_F(Window, StartsEmptyWithDocumentCommandsDisabled) {
    EXPECT_EQ(window->windowTitle(), "Velumo Pro 2.2.0");
    EXPECT_EQ(info_label()->text(), "Belge açık değil.");
    EXPECT_EQ(page_total()->text(), "/ 0");
    EXPECT_EQ(zoom_label()->text(), "115%");
    EXPECT_FALSE(page_spin()->isEnabled());
    EXPECT_FALSE(search_edit()->isEnabled());
    for (auto* button : window->mode_buttons("text"))
        EXPECT_FALSE(button->isEnabled());
    // This button has to work without a document, since it is what reveals the ribbon, hidden at
    // the start.
    EXPECT_TRUE(more_button()->isEnabled());
    EXPECT_EQ(doc_tabs()->tabText(0), "Boş");
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    // The lists are compared whole and in order, so adding, renaming or moving a menu means
    // changing this line too.
    EXPECT_EQ(menus, (QStringList{"Dosya", "Düzen", "Sayfa", "Görünüm", "Araçlar", "Yardım"}));
    EXPECT_EQ(ribbon()->count(), 8);
    EXPECT_FALSE(ribbon()->isVisible());
    more_button()->click();
    EXPECT_TRUE(ribbon()->isVisible());
}

// At each width the strip's buttons fall into two groups, those it reports as hidden and the rest.
// The rest must lie fully inside the strip, and the overflow menu must offer exactly the hidden
// ones.
TEST_F(Window, TheQuickBarShowsEveryCommandWholeOrInItsOverflowMenu) {
    for (int width : {1280, 1600, 2400}) {
        window->resize(width, 800);
        // The resize takes effect on the layout through events, so they are run before any
        // geometry is read.
        QCoreApplication::processEvents();
        auto* strip = window->findChild<OverflowStrip*>("quickBar");
        ASSERT_TRUE(strip);
        QStringList hidden;
        for (QWidget* item : strip->hidden_items())
            if (auto* button = qobject_cast<QToolButton*>(item))
                hidden << button->text();
        // Only direct children are taken: geometry() is relative to the parent, so it can be
        // compared with the strip's own rectangle only for them.
        for (auto* button : strip->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button == strip->overflow_button() || hidden.contains(button->text()))
                continue;
            EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
            EXPECT_TRUE(strip->rect().contains(button->geometry())) << button->text().toStdString() << " at " << width;
        }
        EXPECT_EQ(strip->overflow_button()->isVisible(), !hidden.isEmpty());
        QMenu* menu = strip->overflow_button()->menu();
        // Emitted by hand, so that a menu filled in answer to this signal is up to date without
        // having to pop up and block the test.
        emit menu->aboutToShow();
        QStringList offered;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                offered << action->text();
        // Equality of string lists includes their order, so the menu must list the commands in the
        // same order as hidden_items().
        EXPECT_EQ(offered, hidden);
        EXPECT_TRUE(more_button()->isVisible());
        // The button's corner is mapped into window coordinates first, as its own rectangle starts
        // at (0, 0) wherever it stands.
        EXPECT_TRUE(window->rect().contains(more_button()->mapTo(window.get(), more_button()->rect().bottomRight())));
    }
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->findChild<OverflowStrip*>("quickBar")->hidden_items().isEmpty()) << "all fit at 1280";
    // The opposite case: without a width at which something is hidden, the loop above could pass
    // with an overflow menu that is never used.
    window->resize(kPreferredMinimumSize);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->findChild<OverflowStrip*>("quickBar")->hidden_items().isEmpty()) << "narrower needs the menu";
    QTest::mouseClick(more_button(), Qt::LeftButton);
    EXPECT_TRUE(ribbon()->isVisible());
}

// At the window's narrowest (on a screen with room) every ribbon command shows whole; were the text larger, the tab's
// "»" menu would take the rest, as on the quick bar: a tab never scrolls.
TEST_F(Window, RibbonTabsShowEveryCommandWholeAndNeverScroll) {
    more_button()->click();
    for (int width : {1600, 1280, kPreferredMinimumSize.width()}) {
        window->resize(width, 800);
        for (int tab = 0; tab < ribbon()->count(); ++tab) {
            // Each tab has to be made current before it is checked. A widget on a tab that is not
            // showing counts as not visible, so the overflow button check would pass there
            // whatever the layout did.
            ribbon()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            // The strip must be the tab's page itself; a scroll area wrapped around it would make
            // this cast fail.
            auto* strip = qobject_cast<OverflowStrip*>(ribbon()->widget(tab));
            ASSERT_TRUE(strip) << ribbon()->tabText(tab).toStdString();
            EXPECT_TRUE(strip->hidden_items().isEmpty()) << ribbon()->tabText(tab).toStdString() << " at " << width;
            EXPECT_FALSE(strip->overflow_button()->isVisible());
        }
    }
    EXPECT_TRUE(ribbon()->findChildren<QScrollBar*>().isEmpty());
}

TEST_F(Window, OpeningShowsTheFileFittedToTheWidth) {
    open(fixture("lo-rapor.pdf"));
    EXPECT_EQ(window->windowTitle(), "lo-rapor.pdf — Velumo Pro 2.2.0");
    EXPECT_EQ(thumbs()->count(), 2);
    // Rows count from 0 and labels from 1, so the second row reads "2".
    EXPECT_EQ(thumbs()->item(1)->text(), "2");
    EXPECT_EQ(page_total()->text(), "/ 2");
    EXPECT_EQ(info_label()->text(), "lo-rapor.pdf\nSayfa 1 / 2\n210 × 297 mm");
    EXPECT_NE(zoom_label()->text(), "115%");  // fitted
    EXPECT_TRUE(search_edit()->isEnabled());
    // The canvas has a slot for each page, drawn or not; only the first one is required to have
    // its picture already.
    const auto& placed = viewer()->canvas()->page_slots();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FALSE(placed[0].pixmap.isNull());
    // Leaves a picture of the window in the scratch folder for a person to look at. Nothing is
    // checked against it.
    window->grab().save(QString::fromStdString((test::scratch_dir() / "window.png").string()));
}

TEST_F(Window, OpeningTheSameFileAgainSwitchesToItsTab) {
    auto dir = test::scratch_dir();
    auto a = pdf_file(dir, "a.pdf", 2);
    auto b = pdf_file(dir, "b.pdf", 3);
    open(a);
    // The operation itself alters nothing; passing through mutate is what marks the session as
    // changed. That mark later tells the session already open from one freshly loaded.
    window->controller().session().mutate([](mu::Document&) { return std::string(); });  // an unsaved change
    open(b);
    ASSERT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 1);
    // The extra "." makes this a different string for the same file, so comparing the paths as
    // typed would open a third tab.
    open(dir / "." / "a.pdf");
    EXPECT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 0);
    // Still dirty: the tab was switched to and the file was not read again, which would have lost
    // the edit.
    EXPECT_TRUE(window->controller().session().dirty());
    EXPECT_EQ(doc_tabs()->tabText(0), "a.pdf •");
}

TEST_F(Window, ManyPagesRenderOnlyWhatIsInView) {
    auto path = pdf_file(test::scratch_dir(), "uzun.pdf", 1000);
    open(path);
    EXPECT_EQ(thumbs()->count(), 1000);
    // The count of cached pages follows the view and not the document: at most 6 out of 1000 may
    // have been drawn.
    EXPECT_LE(window->controller().images().cache().size(), 6u);
    int with_icons = 0;
    for (int i = 0; i < thumbs()->count(); ++i)
        with_icons += thumbs()->item(i)->icon().isNull() ? 0 : 1;
    // Both bounds matter. No icons at all would mean that thumbnails are not drawn, and 40 or more
    // that rows far below the view are.
    EXPECT_GT(with_icons, 0);
    EXPECT_LT(with_icons, 40);
}

// Thumbnails scrolled past are let go once their pixels pass the budget, and drawn again when
// they come back into view.
TEST_F(Window, ThumbnailsFarFromViewAreReleased) {
    open(pdf_file(test::scratch_dir(), "uzun.pdf", 120));
    // The local name hides the fixture's method of the same name, so the call has to be qualified.
    QListWidget* thumbs = test::WindowTest::thumbs();
    const auto icons = [&] {
        std::vector<int> rows;
        for (int i = 0; i < thumbs->count(); ++i)
            if (!thumbs->item(i)->icon().isNull())
                rows.push_back(i);
        return rows;
    };
    // The number of rows in view depends on the window and the style, so it is measured and the
    // budget below is built on it. With 10 rows shown the budget is (10 + 4) x 96 x 136 x 4 =
    // 731,136, room for 14 thumbnails of 52,224 each.
    const std::size_t shown_at_start = icons().size();
    ASSERT_GT(shown_at_start, 0u);
    // Room for the rows in view and a few more.
    window->render()._thumb_budget = qsizetype(shown_at_start + 4) * 96 * 136 * 4;
    QScrollBar* bar = thumbs->verticalScrollBar();
    const auto scroll_to = [&](int value) {
        bar->setValue(value);
        QCoreApplication::processEvents();  // as a user's scroll: the list lays out, then draws
    };
    ASSERT_GT(bar->maximum(), 0);
    // Going down page by page brings the rows in between into view. One jump to the end would skip
    // them, and the budget might never be passed.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep())
        scroll_to(value);
    // The loop stops at the last multiple of the page step, which can fall short of the end.
    scroll_to(bar->maximum());
    const std::vector<int> at_the_end = icons();
    // Eight extra rows are allowed although the budget has room for four, so the check does not
    // depend on the exact moment of release.
    EXPECT_LE(at_the_end.size(), shown_at_start + 8) << ::testing::PrintToString(at_the_end);
    EXPECT_FALSE(thumbs->item(119)->icon().isNull());
    EXPECT_TRUE(thumbs->item(6)->icon().isNull());  // the current page and its neighbours stay drawn
    scroll_to(0);
    EXPECT_FALSE(thumbs->item(6)->icon().isNull());
}

TEST_F(Window, RunOpReportsOverflowAndFailure) {
    open(pdf_file(test::scratch_dir(), "x.pdf", 1));
    // An operation that returns "overflow" has still succeeded: run_op gives true, the edit is
    // kept, and a sentence about the overflow is added to the message.
    EXPECT_TRUE(
        window->controller().run_op("Metin güncellendi", [](mu::Document&) { return std::string("overflow"); }));
    EXPECT_EQ(status(), "Metin güncellendi Paragraf sonraki bloğun üstüne taştı.");
    EXPECT_EQ(window->windowTitle(), "x.pdf • — Velumo Pro 2.2.0");

    when_modal([](QWidget* box) {
        EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), "İşlem tamamlanamadı.\n\nolmadı");
        static_cast<QMessageBox*>(box)->accept();
    });
    // Failure and Cancelled both make run_op return false, but the message box is armed for the
    // first one only: a cancelled operation ends without a word.
    EXPECT_FALSE(window->controller().run_op("Hiç", [](mu::Document&) -> std::string { throw Failure("olmadı"); }));
    EXPECT_FALSE(window->controller().run_op("Hiç", [](mu::Document&) -> std::string { throw Cancelled(); }));

    // The first undo takes back the one edit that succeeded. The second finds nothing, which shows
    // that the two failed operations left no undo step behind.
    window->undo();
    window->undo();
    EXPECT_EQ(status(), "Geri alınacak işlem yok.");
}

TEST_F(Window, SaveFailureKeepsTheOldFileAndNoTemporary) {
    auto dir = test::scratch_dir();
    auto path = pdf_file(dir, "belge.pdf", 1);
    open(path);
    window->controller().session().mutate([](mu::Document&) { return std::string(); });
    // The save target is made a folder with something in it, so a finished temporary file cannot
    // take its place and the write fails at the end.
    std::filesystem::create_directories(dir / "klasor" / "dolu");
    when_modal([](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    EXPECT_FALSE(window->files()._write(QString::fromStdString((dir / "klasor").string())));
    EXPECT_FALSE(std::filesystem::exists(dir / "klasor.melvadoc.tmp"));
    EXPECT_TRUE(window->controller().session().dirty());

    QString warning;
    when_modal([&warning](QWidget* box) {
        warning = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    // Here the parent folder is missing, and the message must name that folder and the reason, not
    // just report a failure.
    EXPECT_FALSE(window->files()._write(QString::fromStdString((dir / "yok" / "belge.pdf").string())));
    EXPECT_EQ(warning.toStdString(),
              "Kaydedilemedi.\n\nKlasöre yazılamıyor: " + (dir / "yok").string() + " (klasör yok)");

    // After two failures the same session can still be saved elsewhere. Title and tab then take
    // the new name, and the mark for unsaved changes is gone.
    EXPECT_TRUE(window->files()._write(QString::fromStdString((dir / "yeni.pdf").string())));
    EXPECT_EQ(window->windowTitle(), "yeni.pdf — Velumo Pro 2.2.0");
    EXPECT_EQ(doc_tabs()->tabText(0), "yeni.pdf");
    EXPECT_EQ(status(), "Kaydedildi");
}

TEST_F(Window, APasswordIsAskedUntilRightAndKeptForSaving) {
    int attempts = 0;
    // Answers three dialogs in turn: the prompt gets a wrong password, the warning box is
    // accepted, and the second prompt gets the right one. It is a std::function because it has to
    // name itself to be armed again, and it captures by reference, so it must outlive the open()
    // call.
    std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        ++attempts;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            EXPECT_EQ(box->text(), "Parola yanlış.");
            box->accept();
        } else {
            auto* input = static_cast<QInputDialog*>(dialog);
            input->setTextValue(attempts < 3 ? "yanlis" : "kullanici");
            input->accept();
        }
        if (attempts < 3)  // the third dialog takes the right password
            when_modal(answer);
    };
    when_modal(answer);
    open(fixture("enc-aes256-kullanici-sahip.pdf"));
    ASSERT_TRUE(window->controller().session().has_document());
    // Saving keeps the file's own protection, opened with the password that was typed.
    EXPECT_FALSE(window->controller().session().protect());
    EXPECT_TRUE(window->controller().session().keeps_encryption());
    EXPECT_EQ(window->controller().session().saved_password(), "kullanici");
}

TEST_F(Window, ClosingTabsAndTheRecentList) {
    auto dir = test::scratch_dir();
    // Ten names go in and the list keeps 8, from 9 down to 2. Remembering 3 again moves it to the
    // front without a second entry, so the list becomes 3, 9, 8, 7, 6, 5, 4, 2.
    for (int i = 0; i < 10; ++i)
        window->files().remember(QString("/belge-%1.pdf").arg(i));
    window->files().remember("/belge-3.pdf");
    const QStringList recent = QSettings().value("recent").toStringList();
    EXPECT_EQ(recent.size(), 8);
    EXPECT_EQ(recent.front(), "/belge-3.pdf");
    EXPECT_EQ(recent.count("/belge-3.pdf"), 1);

    open(pdf_file(dir, "a.pdf", 1));
    open(pdf_file(dir, "b.pdf", 1));
    open(pdf_file(dir, "c.pdf", 1));
    doc_tabs()->setCurrentIndex(2);
    // The signal is emitted directly, as a click on the tab's close button would do. The count
    // then drops from 3 to 2, which also shows that the first file opened took over the empty tab.
    doc_tabs()->tabCloseRequested(0);  // not the current tab
    EXPECT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 0);  // the tab that moved into its place
    EXPECT_EQ(doc_tabs()->tabText(0), "b.pdf");
    // Closing the last document leaves an empty one in its place, so doc_count() ends at 1 and not
    // at 0.
    window->tabs().close_current_tab();
    window->tabs().close_current_tab();
    EXPECT_EQ(window->controller().doc_count(), 1);
    EXPECT_EQ(doc_tabs()->tabText(0), "Boş");
    EXPECT_EQ(window->windowTitle(), "Velumo Pro 2.2.0");
}

TEST_F(Window, ZoomAndFitFollowTheirRules) {
    open(pdf_file(test::scratch_dir(), "a4.pdf", 3));
    window->views().set_zoom(1.15);
    window->views().bump_zoom(1);
    EXPECT_EQ(zoom_label()->text(), "129%");
    // A full step up from 490% would pass the upper limit, so it stops at 500%; the step down from
    // 27% stops at 25% in the same way.
    window->views().set_zoom(4.9);
    window->views().bump_zoom(1);
    EXPECT_EQ(zoom_label()->text(), "500%");
    window->views().set_zoom(0.27);
    window->views().bump_zoom(-1);
    EXPECT_EQ(zoom_label()->text(), "25%");
    window->views().zoom_actual();
    EXPECT_EQ(zoom_label()->text(), "100%");

    // The angle wraps into positive degrees: 0 - 90 is kept as 270.
    window->views().rotate_view(-90);
    EXPECT_EQ(window->view_settings().view_rotation, 270);
    // With true the angle is set, not added: 270 + 0 would have stayed 270.
    window->views().rotate_view(0, true);
    EXPECT_EQ(QSettings().value("view_rotation").toInt(), 0);
}

// One trigger turns on both the dark interface and page inversion, and the next turns both off.
// The stored setting and the separate inversion action are read as well, since they must not drift
// from the view settings.
TEST_F(Window, DarkInterfaceInvertsThePagesAndLeavingItRestoresThem) {
    part<QAction>("darkInterface")->trigger();
    EXPECT_TRUE(window->view_settings().dark_ui);
    EXPECT_TRUE(window->view_settings().page_invert);
    EXPECT_TRUE(QSettings().value("page_invert").toBool());
    part<QAction>("darkInterface")->trigger();
    EXPECT_FALSE(window->view_settings().dark_ui);
    EXPECT_FALSE(window->view_settings().page_invert);
    EXPECT_FALSE(part<QAction>("invertPages")->isChecked());
    EXPECT_FALSE(QSettings().value("page_invert").toBool());
}

TEST_F(Window, ReadingModeHidesPanelsUntilItEnds) {
    part<QAction>("showPagePanel")->trigger();  // unchecked
    window->views().toggle_reading_mode();
    EXPECT_FALSE(part<QWidget>("pagePanel")->isVisible());
    EXPECT_FALSE(part<QScrollArea>("sideScroll")->isVisible());
    part<QAction>("showPagePanel")->trigger();  // checked again, but reading mode is on
    EXPECT_FALSE(part<QWidget>("pagePanel")->isVisible());
    // The panel returns as its action now stands, checked during reading mode, and not as it stood
    // when the mode began, which was hidden.
    window->views().toggle_reading_mode();
    EXPECT_TRUE(part<QWidget>("pagePanel")->isVisible());
    EXPECT_EQ(status(), "Okuma modu kapalı");
}

TEST_F(Window, SearchStepsThroughHitsWithWrapAround) {
    open(fixture("lo-rapor.pdf"));
    search_for("İSTANBUL", false);  // backwards from a new query: the last hit
    EXPECT_EQ(search_label()->text(), "3 / 3");
    // Forward from the last of three hits goes round to the first.
    window->search().run_search(true);
    EXPECT_EQ(search_label()->text(), "1 / 3");
    EXPECT_EQ(window->controller().view().page_index, window->controller().view().hits[0].page);
    // Only slots in view are examined, and exactly one overlay among them may be marked active;
    // two would mean that the previous hit kept its mark.
    const auto visible = viewer()->visible_page_indexes();
    int active = 0;
    for (const auto& slot : viewer()->canvas()->page_slots())
        if (visible.contains(slot.index))
            for (const auto& overlay : slot.overlays)
                active += overlay.active ? 1 : 0;
    EXPECT_EQ(active, 1);  // pages in view are tinted afresh; others when they come into view

    // The operation changes nothing, yet the hits are dropped: their positions belong to the
    // document as it was searched.
    window->controller().run_op("Not eklendi", [](mu::Document&) { return std::string(); });  // any edit
    EXPECT_TRUE(window->controller().view().hits.empty());
    EXPECT_EQ(search_label()->text(), "");

    search_for("bulunmayan");
    EXPECT_EQ(search_label()->text(), "Sonuç yok");
    search_edit()->clear();
    EXPECT_EQ(search_label()->text(), "Sonuç yok");  // nothing to clear
}

// Holds a search's worker until opened; the worker's copy keeps it alive after the test is done,
// and it opens by itself then.
struct Latch {
    // The count starts at 1, so a single count_down lets every waiter through, and later waits
    // return at once.
    std::shared_ptr<std::latch> latch = std::make_shared<std::latch>(1);
    void open() const {
        if (latch->try_wait())
            return;
        latch->count_down();
    }
    // Opening on destruction matters when an ASSERT leaves the test early: the worker would
    // otherwise wait for good.
    ~Latch() { open(); }
};

// The search is held after its first page: the first hit is shown and the window goes on while
// the rest of the document waits; a new query ends the old search, whose later pages never come.
TEST_F(Window, HitsArriveWhileTheDocumentIsStillSearched) {
    open(test::pdf_file(test::scratch_dir(), "uzun.pdf", 6));
    BackgroundSearch& search = window->controller().search();
    // The hook captures the shared pointer by value and not the Latch, so the worker never refers
    // to an object on the test's stack.
    const Latch release;
    search.hold_after_each_page([held = release.latch](int page) {
        if (page == 0)
            held->wait();
    });
    QSignalSpy found(&search, &BackgroundSearch::found);
    search_edit()->setText("Sayfa");
    window->search().run_search();
    // Waiting on the spy runs the event loop, through which the worker's signal reaches the
    // window. The total then reads 1 because only the first of six pages has been searched.
    ASSERT_TRUE(found.wait(10'000));
    EXPECT_EQ(search_label()->text(), "1 / 1");
    EXPECT_EQ(window->controller().view().page_index, 0);
    window->render().step_page(1);  // the window takes input meanwhile
    EXPECT_EQ(window->controller().view().page_index, 1);

    // The hook is removed before the next query, or that search too would stop after its first
    // page.
    search.hold_after_each_page({});
    // The new query is given while the old worker still waits. Only the fifth page matches it,
    // index 4, whereas the old query would match more than one page, so a single hit shows that
    // nothing was mixed in.
    search_for("Sayfa 5");
    release.open();
    EXPECT_EQ(search_label()->text(), "1 / 1");
    ASSERT_EQ(window->controller().view().hits.size(), 1u);
    EXPECT_EQ(window->controller().view().hits[0].page, 4);
    EXPECT_EQ(window->controller().view().page_index, 4);
}

// Closing the tab of a running search ends it, and its hits go nowhere.
TEST_F(Window, ClosingATabEndsItsSearch) {
    open(test::pdf_file(test::scratch_dir(), "uzun.pdf", 3));
    BackgroundSearch& search = window->controller().search();
    const Latch release;
    // Each page is held here, so the search cannot finish by itself before the tab is closed.
    search.hold_after_each_page([held = release.latch](int) { held->wait(); });
    QSignalSpy ended(&search, &BackgroundSearch::ended);
    search_edit()->setText("Sayfa");
    window->search().run_search();
    window->tabs().close_current_tab();
    // Counted straight after the close, with the latch still shut: the end is signalled without
    // waiting for the worker.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_FALSE(ended.takeFirst().at(0).toBool());
    EXPECT_EQ(search.owner(), nullptr);
}

}  // namespace
}  // namespace velumo::app
