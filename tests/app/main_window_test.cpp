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
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "core/atomic_write.h"
#include "controller/page_cache.h"
#include "core/file_size.h"
#include "main_window.h"
#include "overflow_strip.h"
#include "support/modal.h"
#include "window_fixture.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"
#include "window_size.h"

namespace velumo::app {
namespace {

using test::when_modal;

using test::fixture;
using test::pdf_file;
using Window = test::WindowTest;

TEST(PageCacheTest, KeepsTheNewest24AndKeysOnEverythingThatChangesPixels) {
    PageCache cache;
    for (int page = 0; page < 25; ++page)
        cache.insert(PageCacheKey::make(1, page, 1.15, 1.0, false, false), QImage(1, 1, QImage::Format_RGB32));
    EXPECT_EQ(cache.size(), 24u);
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 0, 1.15, 1.0, false, false)));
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
    const Case cases[] = {
        {{1920, 1050}, {1280, 820}, {960, 640}, false},
        {{1440, 870}, {1280, 820}, {960, 640}, false},
        {{1280, 800}, {1264, 752}, {960, 640}, true},
        {{1366, 728}, {1280, 680}, {960, 640}, true},
        {{1024, 600}, {1008, 552}, {960, 552}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_window_size(c.available), c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(minimum_window_size(c.available), c.minimum) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(opens_maximized(c.available), c.maximized) << c.available.width() << "x" << c.available.height();
    }
}

TEST_F(Window, LeavingFullScreenGivesBackAMaximizedWindow) {
    window->showMaximized();
    window->views->toggle_fullscreen();
    EXPECT_TRUE(window->isFullScreen());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->isMaximized());
    window->views->toggle_fullscreen();
    window->views->toggle_fullscreen();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(status(), "Tam ekrandan çıkıldı");
}

TEST_F(Window, StartsEmptyWithDocumentCommandsDisabled) {
    EXPECT_EQ(window->windowTitle(), "Velumo Pro 2.2.0");
    EXPECT_EQ(window->info_label->text(), "Belge açık değil.");
    EXPECT_EQ(window->page_total->text(), "/ 0");
    EXPECT_EQ(window->zoom_label->text(), "115%");
    EXPECT_FALSE(window->page_spin->isEnabled());
    EXPECT_FALSE(window->search_edit->isEnabled());
    for (auto* button : window->modes->mode_buttons.value("text"))
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(window->more_button->isEnabled());
    EXPECT_EQ(window->doc_tabs->tabText(0), "Boş");
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Dosya", "Düzen", "Sayfa", "Görünüm", "Araçlar", "Yardım"}));
    EXPECT_EQ(window->ribbon->count(), 8);
    EXPECT_FALSE(window->ribbon->isVisible());
    window->more_button->click();
    EXPECT_TRUE(window->ribbon->isVisible());
}

TEST_F(Window, TheQuickBarShowsEveryCommandWholeOrInItsOverflowMenu) {
    for (int width : {1280, 1600, 2400}) {
        window->resize(width, 800);
        QCoreApplication::processEvents();
        auto* strip = window->findChild<OverflowStrip*>("quickBar");
        ASSERT_TRUE(strip);
        QStringList hidden;
        for (QWidget* item : strip->hidden_items())
            if (auto* button = qobject_cast<QToolButton*>(item))
                hidden << button->text();
        for (auto* button : strip->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button == strip->overflow_button() || hidden.contains(button->text()))
                continue;
            EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
            EXPECT_TRUE(strip->rect().contains(button->geometry())) << button->text().toStdString() << " at " << width;
        }
        EXPECT_EQ(strip->overflow_button()->isVisible(), !hidden.isEmpty());
        QMenu* menu = strip->overflow_button()->menu();
        emit menu->aboutToShow();
        QStringList offered;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                offered << action->text();
        EXPECT_EQ(offered, hidden);
        EXPECT_TRUE(window->more_button->isVisible());
        EXPECT_TRUE(window->rect().contains(window->more_button->mapTo(window.get(), window->more_button->rect().bottomRight())));
    }
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->findChild<OverflowStrip*>("quickBar")->hidden_items().isEmpty()) << "all fit at 1280";
    window->resize(kPreferredMinimumSize);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->findChild<OverflowStrip*>("quickBar")->hidden_items().isEmpty()) << "narrower needs the menu";
    QTest::mouseClick(window->more_button, Qt::LeftButton);
    EXPECT_TRUE(window->ribbon->isVisible());
}

// At the window's narrowest (on a screen with room) every ribbon command shows whole; were the text larger, the tab's
// "»" menu would take the rest, as on the quick bar: a tab never scrolls.
TEST_F(Window, RibbonTabsShowEveryCommandWholeAndNeverScroll) {
    window->more_button->click();
    for (int width : {1600, 1280, kPreferredMinimumSize.width()}) {
        window->resize(width, 800);
        for (int tab = 0; tab < window->ribbon->count(); ++tab) {
            window->ribbon->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            auto* strip = qobject_cast<OverflowStrip*>(window->ribbon->widget(tab));
            ASSERT_TRUE(strip) << window->ribbon->tabText(tab).toStdString();
            EXPECT_TRUE(strip->hidden_items().isEmpty()) << window->ribbon->tabText(tab).toStdString() << " at " << width;
            EXPECT_FALSE(strip->overflow_button()->isVisible());
        }
    }
    EXPECT_TRUE(window->ribbon->findChildren<QScrollBar*>().isEmpty());
}

TEST_F(Window, OpeningShowsTheFileFittedToTheWidth) {
    open(fixture("lo-rapor.pdf"));
    EXPECT_EQ(window->windowTitle(), "lo-rapor.pdf — Velumo Pro 2.2.0");
    EXPECT_EQ(window->thumbs->count(), 2);
    EXPECT_EQ(window->thumbs->item(1)->text(), "2");
    EXPECT_EQ(window->page_total->text(), "/ 2");
    EXPECT_EQ(window->info_label->text(), "lo-rapor.pdf\nSayfa 1 / 2\n210 × 297 mm");
    EXPECT_NE(window->zoom_label->text(), "115%");  // fitted
    EXPECT_TRUE(window->search_edit->isEnabled());
    const auto& placed = window->viewer->canvas()->page_slots();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FALSE(placed[0].pixmap.isNull());
    window->grab().save(QString::fromStdString((test::scratch_dir() / "window.png").string()));
}

TEST_F(Window, OpeningTheSameFileAgainSwitchesToItsTab) {
    auto dir = test::scratch_dir();
    auto a = pdf_file(dir, "a.pdf", 2);
    auto b = pdf_file(dir, "b.pdf", 3);
    open(a);
    window->controller().session().mutate([](mu::Document&) { return std::string(); });  // an unsaved change
    open(b);
    ASSERT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 1);
    open(dir / "." / "a.pdf");
    EXPECT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 0);
    EXPECT_TRUE(window->controller().session().dirty());
    EXPECT_EQ(window->doc_tabs->tabText(0), "a.pdf •");
}

TEST_F(Window, ManyPagesRenderOnlyWhatIsInView) {
    auto path = pdf_file(test::scratch_dir(), "uzun.pdf", 1000);
    open(path);
    EXPECT_EQ(window->thumbs->count(), 1000);
    EXPECT_LE(window->controller().images().cache().size(), 6u);
    int with_icons = 0;
    for (int i = 0; i < window->thumbs->count(); ++i)
        with_icons += window->thumbs->item(i)->icon().isNull() ? 0 : 1;
    EXPECT_GT(with_icons, 0);
    EXPECT_LT(with_icons, 40);
}

TEST_F(Window, RunOpReportsOverflowAndFailure) {
    open(pdf_file(test::scratch_dir(), "x.pdf", 1));
    EXPECT_TRUE(window->controller().run_op("Metin güncellendi", [](mu::Document&) { return std::string("overflow"); }));
    EXPECT_EQ(status(), "Metin güncellendi Paragraf sonraki bloğun üstüne taştı.");
    EXPECT_EQ(window->windowTitle(), "x.pdf • — Velumo Pro 2.2.0");

    when_modal([](QWidget* box) {
        EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), "İşlem tamamlanamadı.\n\nolmadı");
        static_cast<QMessageBox*>(box)->accept();
    });
    EXPECT_FALSE(window->controller().run_op("Hiç", [](mu::Document&) -> std::string { throw Failure("olmadı"); }));
    EXPECT_FALSE(window->controller().run_op("Hiç", [](mu::Document&) -> std::string { throw Cancelled(); }));

    window->undo();
    window->undo();
    EXPECT_EQ(status(), "Geri alınacak işlem yok.");
}

TEST_F(Window, SaveFailureKeepsTheOldFileAndNoTemporary) {
    auto dir = test::scratch_dir();
    auto path = pdf_file(dir, "belge.pdf", 1);
    open(path);
    window->controller().session().mutate([](mu::Document&) { return std::string(); });
    std::filesystem::create_directories(dir / "klasor" / "dolu");
    when_modal([](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    EXPECT_FALSE(window->files->_write(QString::fromStdString((dir / "klasor").string())));
    EXPECT_FALSE(std::filesystem::exists(dir / "klasor.melvadoc.tmp"));
    EXPECT_TRUE(window->controller().session().dirty());

    QString warning;
    when_modal([&warning](QWidget* box) {
        warning = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    EXPECT_FALSE(window->files->_write(QString::fromStdString((dir / "yok" / "belge.pdf").string())));
    EXPECT_EQ(warning.toStdString(),
              "Kaydedilemedi.\n\nKlasöre yazılamıyor: " + (dir / "yok").string() + " (klasör yok)");

    EXPECT_TRUE(window->files->_write(QString::fromStdString((dir / "yeni.pdf").string())));
    EXPECT_EQ(window->windowTitle(), "yeni.pdf — Velumo Pro 2.2.0");
    EXPECT_EQ(window->doc_tabs->tabText(0), "yeni.pdf");
    EXPECT_EQ(status(), "Kaydedildi");
}

TEST_F(Window, APasswordIsAskedUntilRightAndKeptForSaving) {
    int attempts = 0;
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
    for (int i = 0; i < 10; ++i)
        window->files->remember(QString("/belge-%1.pdf").arg(i));
    window->files->remember("/belge-3.pdf");
    const QStringList recent = QSettings().value("recent").toStringList();
    EXPECT_EQ(recent.size(), 8);
    EXPECT_EQ(recent.front(), "/belge-3.pdf");
    EXPECT_EQ(recent.count("/belge-3.pdf"), 1);

    open(pdf_file(dir, "a.pdf", 1));
    open(pdf_file(dir, "b.pdf", 1));
    open(pdf_file(dir, "c.pdf", 1));
    window->doc_tabs->setCurrentIndex(2);
    window->doc_tabs->tabCloseRequested(0);  // not the current tab
    EXPECT_EQ(window->controller().doc_count(), 2);
    EXPECT_EQ(window->controller().doc_index(), 0);  // the tab that moved into its place
    EXPECT_EQ(window->doc_tabs->tabText(0), "b.pdf");
    window->tabs->close_current_tab();
    window->tabs->close_current_tab();
    EXPECT_EQ(window->controller().doc_count(), 1);
    EXPECT_EQ(window->doc_tabs->tabText(0), "Boş");
    EXPECT_EQ(window->windowTitle(), "Velumo Pro 2.2.0");
}

TEST_F(Window, ZoomAndFitFollowTheirRules) {
    open(pdf_file(test::scratch_dir(), "a4.pdf", 3));
    window->views->set_zoom(1.15);
    window->views->bump_zoom(1);
    EXPECT_EQ(window->zoom_label->text(), "129%");
    window->views->set_zoom(4.9);
    window->views->bump_zoom(1);
    EXPECT_EQ(window->zoom_label->text(), "500%");
    window->views->set_zoom(0.27);
    window->views->bump_zoom(-1);
    EXPECT_EQ(window->zoom_label->text(), "25%");
    window->views->zoom_actual();
    EXPECT_EQ(window->zoom_label->text(), "100%");

    window->views->rotate_view(-90);
    EXPECT_EQ(window->view.view_rotation, 270);
    window->views->rotate_view(0, true);
    EXPECT_EQ(QSettings().value("view_rotation").toInt(), 0);
}

TEST_F(Window, DarkInterfaceInvertsThePagesAndLeavingItRestoresThem) {
    window->dark_ui_action->trigger();
    EXPECT_TRUE(window->view.dark_ui);
    EXPECT_TRUE(window->view.page_invert);
    EXPECT_TRUE(QSettings().value("page_invert").toBool());
    window->dark_ui_action->trigger();
    EXPECT_FALSE(window->view.dark_ui);
    EXPECT_FALSE(window->view.page_invert);
    EXPECT_FALSE(window->page_invert_action->isChecked());
    EXPECT_FALSE(QSettings().value("page_invert").toBool());
}

TEST_F(Window, ReadingModeHidesPanelsUntilItEnds) {
    window->show_thumbs_action->trigger();  // unchecked
    window->views->toggle_reading_mode();
    EXPECT_FALSE(window->thumb_wrap->isVisible());
    EXPECT_FALSE(window->side_panel->isVisible());
    window->show_thumbs_action->trigger();  // checked again, but reading mode is on
    EXPECT_FALSE(window->thumb_wrap->isVisible());
    window->views->toggle_reading_mode();
    EXPECT_TRUE(window->thumb_wrap->isVisible());
    EXPECT_EQ(status(), "Okuma modu kapalı");
}

TEST_F(Window, SearchStepsThroughHitsWithWrapAround) {
    open(fixture("lo-rapor.pdf"));
    window->search_edit->setText("İSTANBUL");
    window->search->run_search(false);  // backwards from a new query: the last hit
    EXPECT_EQ(window->search_label->text(), "3 / 3");
    window->search->run_search(true);
    EXPECT_EQ(window->search_label->text(), "1 / 3");
    EXPECT_EQ(window->controller().view().page_index, window->controller().view().hits[0].page);
    const auto visible = window->viewer->visible_page_indexes();
    int active = 0;
    for (const auto& slot : window->viewer->canvas()->page_slots())
        if (visible.contains(slot.index))
            for (const auto& overlay : slot.overlays)
                active += overlay.active ? 1 : 0;
    EXPECT_EQ(active, 1);  // pages in view are tinted afresh; others when they come into view

    window->controller().run_op("Not eklendi", [](mu::Document&) { return std::string(); });  // any edit
    EXPECT_TRUE(window->controller().view().hits.empty());
    EXPECT_EQ(window->search_label->text(), "");

    window->search_edit->setText("bulunmayan");
    window->search->run_search();
    EXPECT_EQ(window->search_label->text(), "Sonuç yok");
    window->search_edit->clear();
    EXPECT_EQ(window->search_label->text(), "Sonuç yok");  // nothing to clear
}

}  // namespace
}  // namespace velumo::app
