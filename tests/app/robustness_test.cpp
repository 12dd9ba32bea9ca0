#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "common/barrier.h"
#include "controller/saving.h"
#include "core/atomic_write.h"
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
        EXPECT_EQ(window->doc_tabs->tabText(0), "degisik.pdf •");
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
        EXPECT_EQ(window->thumbs->count(), c.pages);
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
        window->pages->delete_index(1);
        EXPECT_EQ(status(), "Sayfa silindi");
        EXPECT_EQ(window->controller().page_count(), 1);
        expect_changed_tab_intact();
    }
}

TEST_F(Robustness, ASaveRunsOffTheWindowsThreadAndClosingWaitsForIt) {
    const auto dir = test::scratch_dir();
    open(test::pdf_file(dir, "uzun.pdf", 4000));
    ASSERT_TRUE(window->controller().run_op("Döndürüldü", [](mu::Document&) { return std::string(); }));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // Once the save runs, the window is asked to close: it waits for the file, then closes.
    QTimer::singleShot(20, window.get(), [this] { window->close(); });
    const auto target = dir / "kayit.pdf";
    ASSERT_TRUE(window->files->_write(QString::fromStdString(target.string())));
    EXPECT_GT(ticks, 0);  // the event loop ran during the save
    EXPECT_FALSE(window->isVisible());
    const mu::Document saved = mu::Document::open_file(target.string());
    EXPECT_EQ(saved.page_count(), 4000);
    EXPECT_EQ(test::page_text(saved, 3999), "Sayfa 4000");
    EXPECT_FALSE(std::filesystem::exists(dir / "kayit.pdf.melvadoc.tmp"));
}

TEST_F(Robustness, EditsWaitForARunningSave) {
    open(test::pdf_file(test::scratch_dir(), "bekle.pdf", 400));
    ASSERT_TRUE(window->controller().run_op("Değişti", [](mu::Document&) { return std::string(); }));
    bool refused = false;
    QTimer::singleShot(0, window.get(), [&] {
        when_modal([](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
        refused = !window->controller().run_op("Araya girdi", [](mu::Document&) { return std::string(); });
    });
    ASSERT_TRUE(window->files->_write(QString::fromStdString((test::scratch_dir() / "bekle-kayit.pdf").string())));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(window->controller().dirty());
    EXPECT_EQ(window->controller().session().undo_count(), 1u);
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
