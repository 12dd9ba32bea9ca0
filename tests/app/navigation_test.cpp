// Moving through a document as a user does: keys, the page box, thumbnails, search and fitting,
// with the current page always the page on screen.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "controller/background_search.h"
#include "core/atomic_write.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "thumbnail_list.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::pdf_file;

// A book-like file: a wide cover, then narrower pages, each with its number as text.
std::filesystem::path book(int pages) {
    std::vector<test::PageSpec> specs{{490, 734, "BT /F1 24 Tf 72 600 Td (Kapak) Tj ET"}};
    for (int i = 1; i < pages; ++i)
        specs.push_back({396, 594, "BT /F1 24 Tf 72 500 Td (Sayfa " + std::to_string(i + 1) + ") Tj ET"});
    auto path = test::scratch_dir() / "kitap.pdf";
    write_file_atomically(path, test::bytes_of(test::make_document(specs)));
    return path;
}

class NavigationChecks : public test::WindowTest {
protected:
    int current() const { return window->controller().view().page_index; }
    // Where the top edge of `page` is in the viewer's viewport.
    int top_in_view(int page) const {
        viewer::DocumentCanvas* canvas = window->viewer->canvas();
        return canvas->mapTo(window->viewer->viewport(), canvas->page_rect(page)->topLeft()).y();
    }
    // The page box, the page in view and the top of that page on screen all agree.
    void expect_shown(int page) {
        QCoreApplication::processEvents();  // the reports of the new layout
        EXPECT_EQ(current(), page);
        EXPECT_EQ(window->page_spin->value(), page + 1);
        EXPECT_EQ(window->viewer->page_filling_view(), page);
        EXPECT_GE(top_in_view(page), 0) << "page " << page + 1 << " shows its top";
        EXPECT_LE(top_in_view(page), 12);
        EXPECT_EQ(window->thumbs->currentRow(), page);
    }
};

TEST_F(NavigationChecks, OpeningShowsTheFirstPageFromItsTopFittedToTheWidth) {
    open(book(12));
    expect_shown(0);
    EXPECT_EQ(window->viewer->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(window->viewer->horizontalScrollBar()->isVisible());
    const int cover_width = window->viewer->canvas()->page_rect(0)->width();
    EXPECT_GT(cover_width, window->viewer->viewport()->width() - 60) << "fitted to the cover, not a later page";
}

TEST_F(NavigationChecks, PageDownAndPageUpStepOnePageAtATime) {
    open(book(40));
    window->viewer->setFocus();
    for (int page = 1; page <= 10; ++page) {
        QTest::keyClick(window->viewer, Qt::Key_PageDown);
        expect_shown(page);
    }
    QTest::keyClick(window->viewer, Qt::Key_PageUp);
    expect_shown(9);
    QTest::keyClick(window->viewer, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), 39);  // the last page stays current though it cannot scroll to the top
    QCoreApplication::processEvents();
    EXPECT_EQ(window->page_spin->value(), 40);
}

TEST_F(NavigationChecks, ThePageBoxNavigatesOnceWhenTheEntryIsFinished) {
    open(book(40));
    QSpinBox* box = window->page_spin;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "32");
    EXPECT_EQ(current(), 0) << "no navigation while typing";
    QTest::keyClick(box, Qt::Key_Return);
    expect_shown(31);
}

TEST_F(NavigationChecks, ThumbnailsSearchAndScrollingSetTheCurrentPage) {
    open(book(40));
    ThumbnailList* thumbs = window->thumbs;
    thumbs->scrollToItem(thumbs->item(6));
    QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->visualItemRect(thumbs->item(6)).center());
    expect_shown(6);

    window->search_edit->setText("Sayfa 3");  // pages 3 and 30-39
    QSignalSpy ended(&window->controller().search(), &BackgroundSearch::ended);
    QTest::keyClick(window->search_edit, Qt::Key_Return);
    ASSERT_TRUE(ended.wait(10'000));  // the search runs off the window's thread
    expect_shown(2);
    QTest::keyClick(window->search_edit, Qt::Key_Return);
    expect_shown(29);

    // Scrolling by hand: the page filling the view becomes current, without navigating.
    QScrollBar* bar = window->viewer->verticalScrollBar();
    bar->setValue(bar->value() + window->viewer->canvas()->page_rect(29)->height() * 3 / 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), 30);
    EXPECT_EQ(window->page_spin->value(), 31);
}

TEST_F(NavigationChecks, FittingSizesForTheCurrentPageAndShowsItsTop) {
    open(book(12));
    window->render->go_page(4);
    window->views->fit_page();
    expect_shown(4);
    const QRect page = *window->viewer->canvas()->page_rect(4);
    EXPECT_LE(page.height(), window->viewer->viewport()->height());
    EXPECT_GT(page.height(), window->viewer->viewport()->height() - 60);
    window->views->fit_width();
    expect_shown(4);
    // The page and its margins fit the view's width (the wider cover may not).
    EXPECT_LE(window->viewer->canvas()->page_rect(4)->right() + 24, window->viewer->viewport()->width());
}

}  // namespace
}  // namespace velumo::app
