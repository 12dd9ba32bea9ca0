/*
 * Drives a real, shown Viewer through its scroll bars, page layouts and synthetic pointer and
 * wheel events, and checks the resulting scroll positions, visible pages, signals and page images.
 * Each test gets its own fixture and viewer, installs a list of page slots, then moves the view
 * and compares against pixel positions worked out by hand. Those numbers rest on a 400 x 300 view,
 * a 12 pixel margin before the first page and 6 pixels between pages. The event loop has to run
 * after a new document before scroll bar ranges and viewport height can be relied on.
 */
#include <gtest/gtest.h>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "pointer_events.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo::viewer {
namespace {

// Stacks equal pages in one column at scale 1. Page n starts at y = 12 + n * (height + 6), so 500
// high pages start at 12, 518, 1024 and so on.
std::vector<PageSlot> column(int count, QSizeF size) {
    return build_page_layout(std::vector<QSizeF>(count, size), 1.0, false, true, false, false, 0);
}

// A frameless 400 x 300 viewer: without a horizontal scroll bar the viewport is 300 high.
class ViewerTest : public testing::Test {
protected:
    // The viewport has its real size only after the window is exposed. ASSERT cannot be used in a
    // constructor, so a timeout is recorded as a failure and the test body still runs.
    ViewerTest() {
        viewer.resize(400, 300);
        viewer.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    // The scroll area shows or hides its bars for the new size once back in the event loop.
    void install(std::vector<PageSlot> page_slots) {
        viewer.set_document(std::move(page_slots), 1.0);
        QCoreApplication::processEvents();
    }

    QScrollBar* vbar() { return viewer.verticalScrollBar(); }
    // Read afresh on each call, because a horizontal scroll bar makes the viewport lower.
    int viewport_height() { return viewer.viewport()->height(); }

    Viewer viewer;
};

TEST_F(ViewerTest, SetDocumentReportsTheVisiblePagesOnceBackInTheEventLoop) {
    QSignalSpy visible(&viewer, &Viewer::visible_pages_changed);
    // Calls set_document directly, as install would run the event loop and deliver the report
    // before the count of 0 could be checked. Rotations are brought into 0 to 359: -90 becomes
    // 270, and 450 below becomes 90.
    viewer.set_document(column(10, {200, 500}), 1.0, -90);
    EXPECT_EQ(viewer.canvas()->view_rotation(), 270);
    EXPECT_EQ(visible.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(visible[0][0].value<QList<int>>(), QList<int>{0});

    viewer.set_document(column(10, {200, 500}), 1.0, 450);
    EXPECT_EQ(viewer.canvas()->view_rotation(), 90);
    // The event loop has not run since the second set_document, so the second report comes from
    // this scroll. The view 700..1000 widened by 200 is 500..1200, which touches page 0 (to 512),
    // page 1 and page 2 (from 1024).
    vbar()->setValue(700);  // scrolling reports at once
    EXPECT_EQ(visible.count(), 2);
    EXPECT_EQ(visible[1][0].value<QList<int>>(), (QList<int>{0, 1, 2}));
}

TEST_F(ViewerTest, VisiblePagesReachTwoHundredPixelsAboveAndBelowButNotSideways) {
    install(column(10, {200, 500}));
    ASSERT_EQ(viewport_height(), 300);
    // Page 0 ends at 511: its bottom edge 150 pixels above the view, then 250.
    vbar()->setValue(512 + 150);
    EXPECT_EQ(viewer.visible_page_indexes(), (QList<int>{0, 1, 2}));
    vbar()->setValue(512 + 250);
    EXPECT_EQ(viewer.visible_page_indexes(), (QList<int>{1, 2}));

    // A page that starts about 100 pixels right of the view is not in it.
    install(build_page_layout(std::vector<QSizeF>{{480, 200}, {100, 200}}, 1.0, true, true, false, false, 0));
    EXPECT_EQ(viewer.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(viewer.visible_page_indexes(), QList<int>{0});
}

TEST_F(ViewerTest, PagesThatLeaveTheBandGiveTheirImagesBack) {
    install(column(10, {200, 500}));
    for (int page = 0; page < 10; ++page)
        viewer.set_page_pixmap(page, QImage(20, 50, QImage::Format_RGB888));
    // At the bottom the view starts at 5090 - 300 = 4790 and the band at 4590. Page 8 ends at
    // 4560, so just page 9 keeps its image.
    vbar()->setValue(vbar()->maximum());
    const QList<int> near = viewer.visible_page_indexes();
    // With an empty list, a viewer that dropped every image would pass the loop below.
    ASSERT_FALSE(near.isEmpty());
    for (const PageSlot& slot : viewer.canvas()->page_slots())
        EXPECT_EQ(slot.pixmap.isNull(), !near.contains(slot.index)) << "page " << slot.index;
}

TEST_F(ViewerTest, HandPanScrollsByWholePixelsTruncatedTowardsZero) {
    install(column(10, {200, 500}));
    viewer.set_mode("hand");
    vbar()->setValue(100);
    DocumentCanvas* canvas = viewer.canvas();
    test::press(canvas, {50, 200});
    // A drag of 0.6 truncates to 0, whereas rounding would scroll to 99.
    test::move_to(canvas, {50, 200.6});
    EXPECT_EQ(vbar()->value(), 100);
    // Upward drags are negative: -7.3 from the press, or -7.9 from the previous position,
    // truncates to -7 and gives 107. Rounding down would give 108.
    test::move_to(canvas, {50, 192.7});
    EXPECT_EQ(vbar()->value(), 107);
    // The drag asks for a position far above the document, and the scroll bar stops at 0.
    test::move_to(canvas, {50, 900});
    EXPECT_EQ(vbar()->value(), 0);
    test::release(canvas, {50, 900});
}

TEST_F(ViewerTest, EnsurePageVisibleScrollsOnlyAsFarAsNeeded) {
    install(column(20, {200, 100}));  // pages every 106 pixels from y 12
    const auto top_of = [](int page) { return 12 + page * 106; };

    viewer.ensure_page_visible(1);
    EXPECT_EQ(vbar()->value(), 0);

    viewer.ensure_page_visible(7);  // below: its bottom edge comes to the viewport's bottom edge
    EXPECT_NEAR(vbar()->value() + viewport_height(), top_of(7) + 100, 1);
    vbar()->setValue(1500);
    viewer.ensure_page_visible(2);  // above: its top edge comes to the viewport's top edge
    EXPECT_NEAR(vbar()->value(), top_of(2), 1);
    // No page 99 exists, so the position stays as it was.
    viewer.ensure_page_visible(99);
    EXPECT_NEAR(vbar()->value(), top_of(2), 1);

    // Pages taller than the view.
    install(column(6, {200, 500}));
    vbar()->setValue(0);
    // Page 2 spans 1024..1524 and cannot fit in 300 pixels. Coming from above, its bottom edge is
    // aligned, at about 1224; coming from below, page 1 is aligned by its top edge.
    viewer.ensure_page_visible(2);
    EXPECT_NEAR(vbar()->value() + viewport_height(), 12 + 2 * 506 + 500, 1);
    vbar()->setValue(2500);
    viewer.ensure_page_visible(1);
    EXPECT_NEAR(vbar()->value(), 12 + 506, 1);
}

TEST_F(ViewerTest, ShowPageTopPutsThePageTopAtTheViewTopAsFarAsItScrolls) {
    install(column(20, {200, 100}));  // pages every 106 pixels from y 12
    // The page stops one gap below the view's top. Page 0 would need a scroll of 12 - 6 = 6 for
    // that, but stays at scroll 0 with its full margin showing.
    for (int page : {7, 2, 0}) {
        viewer.show_page_top(page);
        EXPECT_EQ(viewer.canvas()->mapTo(viewer.viewport(), viewer.canvas()->page_rect(page)->topLeft()).y(),
                  page == 0 ? PAGE_MARGIN : PAGE_GAP)
            << "page " << page;
    }
    viewer.show_page_top(19);  // the last pages cannot come to the top
    EXPECT_EQ(vbar()->value(), vbar()->maximum());

    // A page wider than the view shows its left edge.
    install(column(3, {900, 500}));
    viewer.horizontalScrollBar()->setValue(300);
    viewer.show_page_top(1);
    EXPECT_EQ(viewer.horizontalScrollBar()->value(), PAGE_MARGIN - PAGE_GAP);
    EXPECT_EQ(vbar()->value(), 12 + 506 - PAGE_GAP);
}

TEST_F(ViewerTest, ThePageFillingTheViewIsTheOneCoveringMostOfIt) {
    install(column(10, {200, 500}));  // page n spans 12 + 506 n .. + 500; the view is 300 high
    struct Case {
        int scroll;
        int page;
    };
    // Around the change from page 0 to page 1: at 358 page 0 fills 154 pixels and page 1 fills
    // 140, while at 378 it is 134 against 160.
    for (const Case c : {Case{0, 0}, Case{12 + 506 - 6, 1}, Case{12 + 506 - 160, 0}, Case{12 + 506 - 140, 1},
                         Case{vbar()->maximum(), 9}}) {
        vbar()->setValue(c.scroll);
        EXPECT_EQ(viewer.page_filling_view(), c.page) << "scrolled to " << c.scroll;
    }
    // Side by side, equal shares: the first.
    install(build_page_layout(std::vector<QSizeF>(4, {150, 200}), 1.0, true, true, false, false, 0));
    vbar()->setValue(0);
    EXPECT_EQ(viewer.page_filling_view(), 0);
    viewer.show_empty();
    EXPECT_EQ(viewer.page_filling_view(), std::nullopt);
}

TEST_F(ViewerTest, ZoomingKeepsThePointUnderTheWheelOrAtTheCentreInPlace) {
    const std::vector<QSizeF> sizes(10, QSizeF(200, 500));
    install(column(10, {200, 500}));
    vbar()->setValue(1200);
    // The page point at the view's centre before and after a zoom to 2.
    const auto page_point_at = [&](QPoint in_viewport) {
        // hit_test takes canvas coordinates, hence the mapping from the viewport. Its page point
        // does not depend on the zoom, so points taken at different scales can be compared. A miss
        // yields page -1 instead of reading an empty optional.
        const auto hit = viewer.canvas()->hit_test(viewer.canvas()->mapFrom(viewer.viewport(), in_viewport));
        EXPECT_TRUE(hit.has_value());
        return hit ? std::pair(hit->page, hit->point) : std::pair(-1, QPointF());
    };
    const QPoint centre = viewer.viewport()->rect().center();
    const auto before = page_point_at(centre);
    viewer.set_document(build_page_layout(sizes, 2.0, false, true, false, false, 0), 2.0);
    // Read without returning to the event loop, so set_document must already have moved the scroll
    // position when it returns.
    const auto after = page_point_at(centre);
    EXPECT_EQ(after.first, before.first);
    EXPECT_NEAR(after.second.x(), before.second.x(), 1);
    EXPECT_NEAR(after.second.y(), before.second.y(), 1);

    // A Ctrl+wheel turn keeps the point under the pointer.
    const QPoint pointer(150, 60);
    const auto under = page_point_at(pointer);
    // The viewer only asks for a zoom; the receiver supplies the new layout. This slot runs inside
    // the wheel event's handling, which lets set_document keep the pointer's position as the fixed
    // point.
    QObject::connect(&viewer, &Viewer::zoom_step, &viewer, [&](int) {
        viewer.set_document(build_page_layout(sizes, 1.5, false, true, false, false, 0), 1.5);
    });
    QWheelEvent turn(viewer.canvas()->mapFrom(viewer.viewport(), pointer), QPoint(), QPoint(), {0, -120}, Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.canvas(), &turn);
    const auto kept = page_point_at(pointer);
    EXPECT_EQ(kept.first, under.first);
    // x is not compared: at 1.5 the pages are 300 wide and the canvas fits the 400 wide view, so
    // it is centred and cannot scroll sideways to hold x.
    EXPECT_NEAR(kept.second.y(), under.second.y(), 1);
}

TEST_F(ViewerTest, NarrowCanvasStandsCentredAtTheTopOfAFramelessArea) {
    install(column(1, {100, 100}));
    EXPECT_EQ(viewer.frameWidth(), 0);
    const DocumentCanvas* canvas = viewer.canvas();
    // 136 is the 100 pixel page plus 12 before it and 24 after it, which leaves 132 pixels on the
    // left.
    EXPECT_EQ(canvas->geometry(), QRect((400 - 136) / 2, 0, 136, 136));
    viewer.show_empty();
    EXPECT_EQ(canvas->size(), QSize(680, 420));
}

TEST_F(ViewerTest, ControlWheelZoomsWithoutScrolling) {
    install(column(10, {200, 500}));
    QSignalSpy zoom(&viewer, &Viewer::zoom_step);
    test::turn_wheel(viewer.canvas(), {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(vbar()->value(), 0);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom[0][0].toInt(), 1);
}

TEST_F(ViewerTest, FiveThousandPagesInstallWithoutAnyImage) {
    const std::vector<QSizeF> sizes(5000, QSizeF(595.28, 841.89));
    viewer.set_document(build_page_layout(sizes, 1.15, false, true, false, false, 0), 1.15);
    QCoreApplication::processEvents();
    const DocumentCanvas* canvas = viewer.canvas();
    ASSERT_EQ(canvas->page_slots().size(), 5000u);
    // 841.89 * 1.15 is about 968.17, and each page height is rounded to 968 before stacking.
    // Carrying the fractions along would make the canvas some 867 pixels higher.
    EXPECT_EQ(canvas->height(), 12 + 5000 * (968 + 6) - 6 + 24);
    EXPECT_EQ(viewer.visible_page_indexes(), QList<int>{0});

    // The last page is aligned by its bottom edge, so the band starts 500 pixels above that edge,
    // still inside a page 968 high.
    viewer.ensure_page_visible(4999);
    EXPECT_EQ(viewer.visible_page_indexes(), QList<int>{4999});
    for (const PageSlot& slot : canvas->page_slots())
        ASSERT_TRUE(slot.pixmap.isNull());
    const QRect last = *canvas->page_rect(4999);
    EXPECT_EQ(canvas->hit_test(last.center())->page, 4999);
}

}  // namespace
}  // namespace velumo::viewer
