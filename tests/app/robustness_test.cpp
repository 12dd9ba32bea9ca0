#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "common/barrier.h"
#include "controller/operations/page_operations.h"
#include "controller/operations/protection_operations.h"
#include "controller/saving.h"
#include "core/atomic_write.h"
#include "held_jobs.h"
#include "support/hostile_files.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "thumbnail_list.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::when_modal;

class Robustness : public test::WindowTest {
protected:
    // A first tab with an unsaved change, which nothing below may lose.
    void open_changed_tab() {
        open(test::pdf_file(test::scratch_dir(), "degisik.pdf", 2));
        ASSERT_TRUE(window->controller().run_op("Değişti", [](mu::Document&) { return std::string(); }));
    }
    void expect_changed_tab_intact() {
        DocumentController& c = window->controller();
        ASSERT_GE(c.doc_count(), 1);
        EXPECT_TRUE(c.doc_at(0).session.dirty());
        EXPECT_EQ(c.doc_at(0).session.doc().page_count(), 2);
        EXPECT_EQ(doc_tabs()->tabText(0), "degisik.pdf •");
        EXPECT_TRUE(window->isVisible());
    }
};

// A failure outside run_op, here an engine call for a page the document does not have, reaches the
// barrier through the action that started it: the warning, and nothing else changes.
TEST_F(Robustness, AFailingCommandShowsWhyAndLeavesEveryTabAsItWas) {
    open_changed_tab();
    open(test::pdf_file(test::scratch_dir(), "ikinci.pdf", 1));
    QAction* failing = window->menuBar()->addAction("Bozuk komut");
    QObject::connect(failing, &QAction::triggered, window.get(),
                     guarded(window.get(), [this] { window->controller().page_size(5); }));
    QString shown;
    when_modal([&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    failing->trigger();
    EXPECT_TRUE(shown.startsWith("İşlem tamamlanamadı.\n\n")) << shown.toStdString();
    EXPECT_EQ(window->controller().doc_index(), 1);
    EXPECT_FALSE(window->controller().dirty());
    expect_changed_tab_intact();
}

// Each file once stopped the program. Each now opens, with a word in the status bar for what was
// wrong with it.
TEST_F(Robustness, HostileFilesLeaveTheWindowUpAndTheOtherTabsWhole) {
    open_changed_tab();
    struct Case {
        test::HostileFile file;
        int pages;
        QString message;  // the start of the status text
    };
    const std::vector<Case> cases = {
        {test::lying_page_count(), 1, "Dosya bozuktu; onarılarak açıldı."},
        {test::deep_outline(60'000), 1, "Yer imleri okunamadı: 100 düzeyden derin"},
        {test::self_referring_appearance(), 1, "Dosyanın bazı bölümleri okunamadı"},
        {test::truncated_file(), 3, "Dosya bozuktu; onarılarak açıldı."},
        {test::bookmark_loop(), 2, "Dosyanın bazı bölümleri okunamadı"},
        {test::field_parent_loop(), 2, "Dosyanın bazı bölümleri okunamadı"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        QString warned;  // a box nobody expects is answered, and its text shown below
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warned = box->text();
                box->accept();
            }
        });
        answer.start(10);
        const int tabs_before = window->controller().doc_count();
        open(test::write_hostile(test::scratch_dir(), c.file));
        EXPECT_TRUE(warned.isEmpty()) << warned.toStdString();
        EXPECT_EQ(window->controller().doc_count(), tabs_before + 1);
        EXPECT_EQ(window->controller().page_count(), c.pages);
        EXPECT_TRUE(status().startsWith(c.message)) << status().toStdString();
        EXPECT_EQ(thumbs()->count(), c.pages);
        expect_changed_tab_intact();
    }
}

// A bookmark that loops killed the window when a page was deleted, a field that is its own parent
// froze it; each now gives its pages, and the tab with unsaved changes keeps them.
TEST_F(Robustness, PagesOfFilesWithLoopingTreesAreDeletedExtractedAndSplit) {
    open_changed_tab();
    for (const test::HostileFile& file : {test::bookmark_loop(), test::field_parent_loop()}) {
        SCOPED_TRACE(file.name);
        const auto dir = test::scratch_dir() / file.name;
        std::filesystem::create_directories(dir);
        open(test::write_hostile(dir, file));
        write_pages(window->controller(), {1}, QString::fromStdString((dir / "ikinci.pdf").string()));
        EXPECT_EQ(mu::Document::open_file((dir / "ikinci.pdf").string()).page_count(), 1);
        write_each_page(window->controller(), QString::fromStdString(dir.string()));
        EXPECT_EQ(mu::Document::open_file((dir / "sayfa-002.pdf").string()).page_count(), 1);
        when_modal([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        window->pages().delete_index(1);
        EXPECT_EQ(status(), "Sayfa silindi");
        EXPECT_EQ(window->controller().page_count(), 1);
        expect_changed_tab_intact();
    }
}

// The save waits at the latch while the window's thread runs this test's code; the latch opens
// from inside the close's wait, so the window cannot close before the file is complete.
TEST_F(Robustness, ASaveRunsOffTheWindowsThreadAndClosingWaitsForIt) {
    const auto dir = test::scratch_dir();
    open(test::pdf_file(dir, "uzun.pdf", 3));
    ASSERT_TRUE(window->controller().run_op("Döndürüldü", [](mu::Document&) { return std::string(); }));
    test::HeldJobs held(window->controller().jobs());
    bool open_while_closing = false;
    QTimer::singleShot(0, window.get(), [&] {
        held.wait_until_held();
        QTimer::singleShot(0, window.get(), [&] {
            open_while_closing = window->isVisible();
            held.release();
        });
        window->close();
    });
    const auto target = dir / "kayit.pdf";
    ASSERT_TRUE(window->files()._write(QString::fromStdString(target.string())));
    EXPECT_TRUE(open_while_closing);
    EXPECT_FALSE(window->isVisible());
    const mu::Document saved = mu::Document::open_file(target.string());
    EXPECT_EQ(saved.page_count(), 3);
    EXPECT_EQ(test::page_text(saved, 2), "Sayfa 3");
    EXPECT_FALSE(std::filesystem::exists(dir / "kayit.pdf.melvadoc.tmp"));
}

// A change queued while the window's thread is busy, handled after the save's worker has ended but
// before its result: it once reached the document there, and the save then marked the tab saved
// with the change missing from the file. Every kind of change is refused until the save is done.
TEST_F(Robustness, AChangeQueuedBehindAFinishingSaveIsRefused) {
    struct Case {
        const char* name;
        std::function<void(DocumentController&)> change;
    };
    const std::vector<Case> cases = {
        {"edit", [](DocumentController& c) { c.run_op("Sayfa eklendi", insert_blank_after(0), true); }},
        {"undo", [](DocumentController& c) { c.undo(); }},
        {"redo", [](DocumentController& c) { c.redo(); }},
        {"password",
         [](DocumentController& c) {
             set_protection(c, {"gizli", "gizli", true, true, false});
         }},
    };
    const auto dir = test::scratch_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentController& controller = window->controller();
        open(test::pdf_file(dir, std::string(c.name) + ".pdf", 3));
        ASSERT_TRUE(controller.run_op("Sayfa eklendi", insert_blank_after(0), true));
        ASSERT_TRUE(controller.run_op("Sayfa eklendi", insert_blank_after(0), true));
        controller.undo();  // something to redo
        test::HeldJobs held(controller.jobs());
        QTimer::singleShot(0, window.get(), [&] {
            held.wait_until_held();
            QTimer::singleShot(0, window.get(), [&] { c.change(controller); });
            held.release();
            held.wait_until_ended();  // the change now waits ahead of the save's result
        });
        QString refusal;
        test::when_modal_a<QMessageBox>([&](QMessageBox* box) {
            refusal = box->text();
            box->accept();
        });
        const auto target = dir / (std::string(c.name) + "-kayit.pdf");
        ASSERT_TRUE(window->files()._write(QString::fromStdString(target.string())));
        EXPECT_EQ(refusal, "Süren iş bitmeden belge değiştirilemez.");
        EXPECT_FALSE(controller.dirty());
        EXPECT_EQ(mu::Document::open_file(target.string()).page_count(), controller.page_count());
        EXPECT_EQ(controller.page_count(), 4);
        EXPECT_FALSE(controller.session().saves_encrypted());
        window->tabs().close_current_tab();
    }
}

// The tab closes while its save runs and another takes its place (often in the same memory): the
// save's result marks no tab.
TEST_F(Robustness, ASaveWhoseTabClosedMeanwhileMarksNoOtherTab) {
    const auto dir = test::scratch_dir();
    DocumentController& controller = window->controller();
    open(test::pdf_file(dir, "kapanan.pdf", 2));
    ASSERT_TRUE(controller.run_op("Sayfa eklendi", insert_blank_after(0), true));
    test::HeldJobs held(controller.jobs());
    QTimer::singleShot(0, window.get(), [&] {
        held.wait_until_held();
        test::when_modal_a<QMessageBox>([](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Kaydetme")
                    button->click();
        });
        window->tabs().close_current_tab();
        open(test::pdf_file(dir, "yeni.pdf", 1));
        controller.set_dirty(true);  // as a document made from images is
        held.release();
    });
    const auto target = dir / "kapanan-kayit.pdf";
    ASSERT_TRUE(window->files()._write(QString::fromStdString(target.string())));
    EXPECT_EQ(mu::Document::open_file(target.string()).page_count(), 3);
    ASSERT_EQ(controller.doc_count(), 1);
    EXPECT_EQ(controller.file_name(), "yeni.pdf");
    EXPECT_TRUE(controller.dirty());
}

TEST(PageImageMemory, TheCacheHoldsAtMost256MegabytesAndABigPageIsShrunkToFit) {
    PageCache cache;
    const QImage big(4096, 4096, QImage::Format_RGB888);  // 48 MB
    for (int page = 0; page < 8; ++page)
        cache.insert(PageCacheKey::make(1, page, 1, 1, false, false), big);
    EXPECT_LE(cache.bytes(), PageCache::kMaxBytes);
    EXPECT_EQ(cache.size(), 5u);
    EXPECT_TRUE(cache.find(PageCacheKey::make(1, 7, 1, 1, false, false)));
    EXPECT_FALSE(cache.find(PageCacheKey::make(1, 2, 1, 1, false, false)));
}

TEST_F(Robustness, APageTooBigForItsZoomIsRenderedAtTheLargestScaleThatFits) {
    const auto dir = test::scratch_dir();
    write_file_atomically(dir / "dev.pdf", test::bytes_of(test::make_document({{14'400, 7'200, ""}})));
    open(dir / "dev.pdf");
    const auto image = window->controller().images().page_image(0, 2.0, 1.0, false);
    ASSERT_TRUE(image);
    EXPECT_LE(image->sizeInBytes(), PageImages::kMaxImageBytes);
    EXPECT_GT(image->sizeInBytes(), PageImages::kMaxImageBytes * 9 / 10);
    EXPECT_NEAR(double(image->width()) / image->height(), 2.0, 0.01);
}

}  // namespace
}  // namespace velumo::app
