// Moving through a document as a user does: keys, the page box, thumbnails, search and fitting,
// with the current page always the page on screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "core/atomic_write.h"
#include "support/modal.h"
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
        viewer::DocumentCanvas* canvas = viewer()->canvas();
        return canvas->mapTo(viewer()->viewport(), canvas->page_rect(page)->topLeft()).y();
    }
    // The page box, the page in view and the top of that page on screen all agree.
    void expect_shown(int page) {
        QCoreApplication::processEvents();  // the reports of the new layout
        EXPECT_EQ(current(), page);
        EXPECT_EQ(page_spin()->value(), page + 1);
        EXPECT_EQ(viewer()->page_filling_view(), page);
        EXPECT_GE(top_in_view(page), 0) << "page " << page + 1 << " shows its top";
        EXPECT_LE(top_in_view(page), 12);
        EXPECT_EQ(thumbs()->currentRow(), page);
    }
};

TEST_F(NavigationChecks, OpeningShowsTheFirstPageFromItsTopFittedToTheWidth) {
    open(book(12));
    expect_shown(0);
    EXPECT_EQ(viewer()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(viewer()->horizontalScrollBar()->isVisible());
    const int cover_width = viewer()->canvas()->page_rect(0)->width();
    EXPECT_GT(cover_width, viewer()->viewport()->width() - 60) << "fitted to the cover, not a later page";
}

TEST_F(NavigationChecks, PageDownAndPageUpStepOnePageAtATime) {
    open(book(40));
    viewer()->setFocus();
    for (int page = 1; page <= 10; ++page) {
        QTest::keyClick(viewer(), Qt::Key_PageDown);
        expect_shown(page);
    }
    QTest::keyClick(viewer(), Qt::Key_PageUp);
    expect_shown(9);
    QTest::keyClick(viewer(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), 39);  // the last page stays current though it cannot scroll to the top
    QCoreApplication::processEvents();
    EXPECT_EQ(page_spin()->value(), 40);
}

TEST_F(NavigationChecks, ThePageBoxNavigatesOnceWhenTheEntryIsFinished) {
    open(book(40));
    QSpinBox* box = page_spin();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "32");
    EXPECT_EQ(current(), 0) << "no navigation while typing";
    QTest::keyClick(box, Qt::Key_Return);
    expect_shown(31);
}

TEST_F(NavigationChecks, ThumbnailsSearchAndScrollingSetTheCurrentPage) {
    open(book(40));
    ThumbnailList* thumbs = test::WindowTest::thumbs();
    thumbs->scrollToItem(thumbs->item(6));
    QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->visualItemRect(thumbs->item(6)).center());
    expect_shown(6);

    search_for("Sayfa 3");  // pages 3 and 30-39
    expect_shown(2);
    QTest::keyClick(search_edit(), Qt::Key_Return);
    expect_shown(29);

    // Scrolling by hand: the page filling the view becomes current, without navigating.
    QScrollBar* bar = viewer()->verticalScrollBar();
    bar->setValue(bar->value() + viewer()->canvas()->page_rect(29)->height() * 3 / 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), 30);
    EXPECT_EQ(page_spin()->value(), 31);
}

TEST_F(NavigationChecks, FittingSizesForTheCurrentPageAndShowsItsTop) {
    open(book(12));
    window->render().go_page(4);
    window->views().fit_page();
    expect_shown(4);
    const QRect page = *viewer()->canvas()->page_rect(4);
    EXPECT_LE(page.height(), viewer()->viewport()->height());
    EXPECT_GT(page.height(), viewer()->viewport()->height() - 60);
    window->views().fit_width();
    expect_shown(4);
    // The page and its margins fit the view's width (the wider cover may not).
    EXPECT_LE(viewer()->canvas()->page_rect(4)->right() + 24, viewer()->viewport()->width());
}

// Each tab keeps its own place; a document placed in a tab, new or reused, starts at the top of
// its first page whatever the view showed before.
TEST_F(NavigationChecks, EachTabKeepsItsPlaceAndANewDocumentStartsAtPageOne) {
    const auto dir = test::scratch_dir();
    open(pdf_file(dir, "uc.pdf", 3));
    window->render().go_page(2);
    open(pdf_file(dir, "yirmi-dort.pdf", 24));
    expect_shown(0);
    EXPECT_EQ(viewer()->verticalScrollBar()->value(), 0);
    window->render().go_page(8);

    doc_tabs()->setCurrentIndex(0);
    expect_shown(2);
    doc_tabs()->setCurrentIndex(1);
    expect_shown(8);

    window->files().new_blank();
    QCoreApplication::processEvents();  // the fit to width that it queued
    expect_shown(0);
    window->tabs().close_current_tab();  // the 24-page tab comes back where it was
    expect_shown(8);
    doc_tabs()->tabCloseRequested(0);  // not current: the one moving into its place shows
    expect_shown(8);
    EXPECT_EQ(page_total()->text(), "/ 24");

    window->tabs().close_current_tab();
    open(pdf_file(dir, "bes.pdf", 5));  // into the emptied tab
    expect_shown(0);
}

// The search field and its label show each tab's own search.
TEST_F(NavigationChecks, EachTabShowsItsOwnSearch) {
    const auto dir = test::scratch_dir();
    open(pdf_file(dir, "aranan.pdf", 5));
    search_for("Sayfa");
    QTest::keyClick(search_edit(), Qt::Key_Return);
    EXPECT_EQ(search_label()->text(), "2 / 5");
    open(pdf_file(dir, "diger.pdf", 2));
    EXPECT_EQ(search_label()->text(), "");
    EXPECT_EQ(search_edit()->text(), "");
    search_for("yok böyle");
    EXPECT_EQ(search_label()->text(), "Sonuç yok");

    doc_tabs()->setCurrentIndex(0);
    EXPECT_EQ(search_label()->text(), "2 / 5");
    EXPECT_EQ(search_edit()->text(), "Sayfa");
    doc_tabs()->setCurrentIndex(1);
    EXPECT_EQ(search_label()->text(), "Sonuç yok");
    window->tabs().new_tab();
    EXPECT_EQ(search_label()->text(), "");
}

// Quitting with two changed documents asks about each by name, showing it while asking.
TEST_F(NavigationChecks, TheQuitQuestionNamesAndShowsItsDocument) {
    const auto dir = test::scratch_dir();
    open(pdf_file(dir, "ilk.pdf", 2));
    open(pdf_file(dir, "temiz.pdf", 2));
    open(pdf_file(dir, "son.pdf", 2));
    window->controller().doc_at(0).session.set_dirty(true);
    window->controller().doc_at(2).session.set_dirty(true);
    doc_tabs()->setCurrentIndex(1);
    QStringList asked;
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        auto* box = static_cast<QMessageBox*>(modal);
        asked << box->text() + " @ " + doc_tabs()->tabText(doc_tabs()->currentIndex());
        for (QAbstractButton* button : box->buttons())
            if (button->text() == (asked.size() == 1 ? "Kaydetme" : "Vazgeç"))
                button->click();
        if (asked.size() == 1)
            test::when_modal(answer);
    };
    test::when_modal(answer);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, (QStringList{"“ilk.pdf” belgesindeki değişiklikler kaydedilsin mi? @ ilk.pdf •",
                                  "“son.pdf” belgesindeki değişiklikler kaydedilsin mi? @ son.pdf •"}));
    EXPECT_EQ(window->controller().doc_index(), 1) << "a refused quit returns to the tab it left";
    EXPECT_EQ(window->windowTitle(), "temiz.pdf — Velumo Pro 2.2.0");
}

}  // namespace
}  // namespace velumo::app
