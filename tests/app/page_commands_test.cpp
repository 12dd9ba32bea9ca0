#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "core/atomic_write.h"
#include "engine/text/plain_text.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

// A document whose page i reads "<name> <i + 1>".
std::filesystem::path labelled(const std::filesystem::path& dir, const std::string& name, int pages) {
    std::vector<test::PageSpec> specs;
    for (int i = 0; i < pages; ++i)
        specs.push_back({595, 842, "BT /F1 24 Tf 72 700 Td (" + name + " " + std::to_string(i + 1) + ") Tj ET"});
    write_file_atomically(dir / (name + ".pdf"), test::bytes_of(test::make_document(specs)));
    return dir / (name + ".pdf");
}

class PageCommands : public test::WindowTest {
protected:
    std::vector<std::string> page_labels() {
        std::vector<std::string> labels;
        const mu::Document& doc = window->controller().session().doc();
        for (int i = 0; i < doc.page_count(); ++i) {
            std::string text = engine::page_plain_text(doc, i);
            labels.push_back(text.substr(0, text.find('\n')));
        }
        return labels;
    }
};

TEST_F(PageCommands, DraggingAThumbnailToTheTopReordersThePages) {
    open(labelled(test::scratch_dir(), "A", 5));
    part<QAction>("continuousScroll")->trigger();  // one page at a time: scrolling cannot move the current page
    window->render().go_page(2);
    {
        // As during a drag, the list's own selection changes do not navigate.
        QSignalBlocker dragging(thumbs());
        thumbs()->model()->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0);
    }
    QCoreApplication::processEvents();  // the reorder runs once the list has finished its move
    EXPECT_EQ(page_labels(), (std::vector<std::string>{"A 3", "A 1", "A 2", "A 4", "A 5"}));
    EXPECT_EQ(window->controller().view().page_index, 0);  // the page that was current moved along
    EXPECT_EQ(status(), "Sayfa sırası değişti");
    EXPECT_EQ(window->controller().session().undo_count(), 1u);
    EXPECT_EQ(thumbs()->item(0)->data(Qt::UserRole).toInt(), 0);  // rebuilt in document order
}

// A drop goes before the row whose middle is below it: the list's top edge (its frame) and the
// gap above the first row put the page first; the lower half of a row puts it after that row.
TEST_F(PageCommands, ADroppedThumbnailGoesWhereItIsDropped) {
    open(labelled(test::scratch_dir(), "A", 4));
    part<QAction>("continuousScroll")->trigger();
    window->resize(1280, 800);
    ThumbnailList* thumbs = test::WindowTest::thumbs();
    struct Case {
        const char* where;
        QPoint at;  // in the list's own coordinates
        std::vector<std::string> order;
    };
    const auto row_rect = [thumbs](int row) {
        return thumbs->visualItemRect(thumbs->item(row)).translated(thumbs->viewport()->pos());
    };  // the rows keep their places: the list is rebuilt alike after each undo
    const Case cases[] = {
        {"top edge of the frame", QPoint(40, 1), {"A 3", "A 1", "A 2", "A 4"}},
        {"gap above the first row", QPoint(40, row_rect(0).top() - 1), {"A 3", "A 1", "A 2", "A 4"}},
        {"lower half of the last row", row_rect(3).center() + QPoint(0, 5), {"A 1", "A 2", "A 4", "A 3"}},
        {"upper half of its own row", row_rect(2).center() - QPoint(0, 5), {"A 1", "A 2", "A 3", "A 4"}},
    };
    for (const Case& c : cases) {
        while (window->controller().session().undo_count() > 0)
            window->undo();
        thumbs->setCurrentRow(2);
        // Offscreen there is no drag in progress, so Qt would deliver the drop to no widget: it is
        // handed to the list itself, which takes drops on its frame and its viewport alike.
        QMimeData data;
        QDropEvent drop(c.at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(thumbs)->event(&drop);
        QCoreApplication::processEvents();
        EXPECT_EQ(page_labels(), c.order) << c.where;
    }
}

TEST_F(PageCommands, TheViewFollowsTheCurrentPageToItsNewPlace) {
    open(labelled(test::scratch_dir(), "A", 4));
    window->render().go_page(2);
    QMimeData data;
    QDropEvent drop(QPoint(40, 1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(thumbs())->event(&drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(page_labels().front(), "A 3");
    EXPECT_EQ(window->controller().view().page_index, 0);
    EXPECT_EQ(viewer()->page_filling_view(), 0);
}

TEST_F(PageCommands, MergedFilesFollowOneAnotherInOneUndoStep) {
    auto dir = test::scratch_dir();
    open(labelled(dir, "Ana", 4));
    window->pages()._merge_paths({QString::fromStdString(labelled(dir, "B", 3).string()),
                                  QString::fromStdString(labelled(dir, "C", 2).string())},
                                 1);
    EXPECT_EQ(page_labels(),
              (std::vector<std::string>{"Ana 1", "B 1", "B 2", "B 3", "C 1", "C 2", "Ana 2", "Ana 3", "Ana 4"}));
    EXPECT_EQ(window->controller().session().undo_count(), 1u);
    window->undo();
    EXPECT_EQ(page_labels().size(), 4u);
}

TEST_F(PageCommands, MergingTheOpenFileUsesItsUnsavedState) {
    auto dir = test::scratch_dir();
    auto path = labelled(dir, "Ana", 2);
    open(path);
    window->pages().add_blank_at(1);  // unsaved: three pages now
    window->pages()._merge_paths({QString::fromStdString(path.string())}, -1);
    EXPECT_EQ(page_labels().size(), 6u);
}

TEST_F(PageCommands, MovingDuplicatingAndDeletingFollowTheCurrentPage) {
    open(labelled(test::scratch_dir(), "A", 3));
    window->pages().move_index(0, 1);
    EXPECT_EQ(page_labels(), (std::vector<std::string>{"A 2", "A 1", "A 3"}));
    EXPECT_EQ(window->controller().view().page_index, 1);
    window->pages().duplicate_index(1);
    EXPECT_TRUE(viewer()->visible_page_indexes().contains(2));  // the copy is shown
    EXPECT_EQ(page_labels()[2], "A 1");
    test::when_modal([](QWidget* d) {
        EXPECT_EQ(static_cast<QMessageBox*>(d)->text(), "Sayfa 1 silinsin mi?");
        static_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click();
    });
    window->pages().delete_index(0);
    EXPECT_EQ(page_labels(), (std::vector<std::string>{"A 1", "A 1", "A 3"}));
    EXPECT_EQ(status(), "Sayfa silindi");
}

}  // namespace
}  // namespace velumo::app
