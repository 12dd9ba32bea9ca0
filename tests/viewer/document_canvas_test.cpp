/*
 * Sends made-up pointer and wheel input to a canvas widget that is not shown on screen, then
 * checks the records it emits and the pixels it paints. The fixture lays out three pages and
 * collects gesture and pan signals in lists; a test sets a mode, presses, moves and releases, and
 * compares the lists with page coordinates or a grabbed picture with colours. Expected positions
 * are the slot's offset plus the page point times the zoom. Input is delivered synchronously, so
 * the lists can be read as soon as a helper returns.
 */
#include <gtest/gtest.h>
#include <QPainter>
#include <QSignalSpy>

#include <vector>

#include "pointer_events.h"
#include "viewer/document_canvas.h"
#include "viewer/page_layout.h"

namespace velumo::viewer {
namespace {

using test::drag;
using test::move_to;
using test::press;
using test::release;

// Looks for an exact colour. QRect's bottom() and right() name the last pixel inside the area,
// hence the inclusive loops; the area has to lie within the image.
bool has_colour(const QImage& image, const QRect& area, QColor colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Blending may round either way.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Three 100 x 200 pages in one column at zoom 1: slots at y 12, 218 and 424, x 12.
class Canvas : public testing::Test {
protected:
    Canvas() {
        // The flags after the zoom are facing, continuous, cover and gutter, followed by the
        // current page. Continuous is on, so all three pages get slots and a gesture can cross
        // from one to the next.
        canvas.set_slots(build_page_layout(std::vector<QSizeF>(3, QSizeF(100, 200)), 1.0, false, true, false, false, 0),
                         1.0);
        QObject::connect(&canvas, &DocumentCanvas::gesture, [this](const GestureRecord& r) { gestures.push_back(r); });
        QObject::connect(&canvas, &DocumentCanvas::hand_pan, [this](double dx, double dy) {
            pans.push_back({dx, dy});
        });
    }

    // Paints the widget anew on each call. A widget position serves as image position as long as
    // one widget unit is one image pixel.
    QColor pixel(QPoint at) { return canvas.grab().toImage().pixelColor(at); }

    DocumentCanvas canvas;
    std::vector<GestureRecord> gestures;
    std::vector<QPointF> pans;
};

// The cases fit a distance of |dx| + |dy|: (3, 1) adds up to 4 and stays a click, while (3, 2)
// adds up to 5 and is a drag although the straight line is about 3.6 long. The start lies on page
// 1, so its page point is (50 - 12, 250 - 218) = (38, 32).
TEST_F(Canvas, ClickBelowFivePixelsDragFromFive) {
    struct Case {
        QPointF move;
        const char* kind;
    };
    const Case cases[] = {
        {{0, 0}, "click"}, {{3, 1}, "click"}, {{-3, 1}, "click"}, {{3, 2}, "drag"}, {{-5, 0}, "drag"}};
    canvas.set_mode("rect");
    for (const Case& c : cases) {
        gestures.clear();
        const QPointF start(50, 250);
        drag(&canvas, start, start + c.move);
        ASSERT_EQ(gestures.size(), 1u);
        const GestureRecord& g = gestures[0];
        EXPECT_EQ(g.kind, c.kind) << c.move.x() << "," << c.move.y();
        EXPECT_EQ(g.page, 1);
        EXPECT_EQ(g.p1, QPointF(38, 32));
        // A click reports the press point twice, so a small travel such as (3, 1) is dropped.
        EXPECT_EQ(g.p2, g.kind == "click" ? g.p1 : QPointF(38, 32) + c.move);
        EXPECT_TRUE(g.points.isEmpty());
    }
}

// No mode is set, so this relies on a new canvas being in select mode. There the press is reported
// at once, and a second record follows on release; "rect" above gives one record for the whole
// gesture.
TEST_F(Canvas, SelectEmitsDownDuringThePressThenClickOrDrag) {
    // The window arms a move from the "down" record before the press handling returns.
    QObject::connect(&canvas, &DocumentCanvas::gesture, [this](const GestureRecord& r) {
        // Runs while the canvas is still handling the press. The ghost has to survive the rest of
        // that handling, or the move below would have nothing to draw.
        if (r.kind == "down")
            canvas.set_ghost(QRectF(QPointF(10, 10), QPointF(40, 30)));
    });
    press(&canvas, {50, 50});
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, "down");
    EXPECT_EQ(gestures[0].p1, QPointF(38, 38));
    EXPECT_EQ(gestures[0].p2, gestures[0].p1);

    // The ghost follows the pointer: page rect (10, 10) on slot (12, 12), moved by (20, 10).
    move_to(&canvas, {70, 60});
    EXPECT_EQ(pixel({42, 32}), QColor("#c41e3a"));
    EXPECT_NE(pixel({50, 40}), QColor("white"));

    release(&canvas, {70, 60});
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_EQ(gestures[1].kind, "drag");
    EXPECT_EQ(gestures[1].p2, QPointF(58, 48));
    EXPECT_FALSE(canvas.ghost());
    EXPECT_EQ(pixel({42, 32}), QColor("white"));
}

// The three ends lie on page 1, below the last page and in the right margin. A point there does
// not belong to page 0, so p2 falls back to the press point (38, 88) while the kind stays "drag".
// Equal points therefore do not prove a click.
TEST_F(Canvas, DragThatLeavesItsPageKeepsThePressPoint) {
    canvas.set_mode("highlight");
    for (QPointF end : {QPointF(50, 300), QPointF(50, 640), QPointF(130, 100)}) {
        gestures.clear();
        drag(&canvas, {50, 100}, end);
        ASSERT_EQ(gestures.size(), 1u);
        EXPECT_EQ(gestures[0].kind, "drag");
        EXPECT_EQ(gestures[0].page, 0);
        EXPECT_EQ(gestures[0].p2, gestures[0].p1);
    }
}

// Both moves end on a page, at (80, 254) and (36, 140), which shows that the press position alone
// decides whether a gesture begins.
TEST_F(Canvas, PressOffThePagesDoesNothingInAnyMode) {
    for (const char* mode : {"select", "rect", "ink", "hand", "text"}) {
        canvas.set_mode(mode);
        const QImage before = canvas.grab().toImage();
        // The gap between pages 0 and 1, then the left margin.
        for (QPointF start : {QPointF(50, 214), QPointF(6, 100)}) {
            press(&canvas, start);
            move_to(&canvas, start + QPointF(30, 40));
            EXPECT_EQ(canvas.grab().toImage(), before) << mode;
            release(&canvas, start + QPointF(30, 40));
        }
        EXPECT_TRUE(gestures.empty()) << mode;
        EXPECT_TRUE(pans.empty()) << mode;
    }
}

TEST_F(Canvas, RubberBandAndInkTrailAreDrawnDuringTheGesture) {
    canvas.set_mode("redact");
    press(&canvas, {80, 150});
    move_to(&canvas, {40, 260});  // across the gap onto the next page
    const QRect band(40, 150, 41, 111);
    EXPECT_TRUE(has_colour(canvas.grab().toImage(), band, QColor("#c41e3a")));
    // Alpha 40 of (31, 75, 153) over the background #d5d8de: red becomes 213 - 182 * 40 / 255 =
    // 185, and the whole colour (185, 194, 212). The gap covers y 212 to 217.
    EXPECT_TRUE(near(pixel({60, 214}), QColor(0xd5 - (0xd5 - 31) * 40 / 255, 0xd8 - (0xd8 - 75) * 40 / 255,
                                              0xde + (153 - 0xde) * 40 / 255)));  // the band crosses the gap
    release(&canvas, {40, 260});
    EXPECT_FALSE(has_colour(canvas.grab().toImage(), band, QColor("#c41e3a")));

    canvas.set_mode("ink");
    press(&canvas, {20, 100});
    move_to(&canvas, {90, 100});
    EXPECT_EQ(pixel({60, 100}), QColor("#1a2744"));
    release(&canvas, {90, 100});
    EXPECT_EQ(pixel({60, 100}), QColor("white"));
}

TEST_F(Canvas, InkKeepsOnlyThePointsOnThePressPage) {
    canvas.set_mode("ink");
    press(&canvas, {30, 40});
    release(&canvas, {30, 40});
    // A press and release on one spot stays an ink stroke with a single point; it does not turn
    // into a click.
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, "ink");
    EXPECT_EQ(gestures[0].points, QList<QPointF>{QPointF(18, 28)});

    gestures.clear();
    // Three of the visited positions are on page 0 and are kept, less the slot offset of 12: (38,
    // 200) becomes (26, 188). The gap, page 1 and the release leave no point, yet the stroke
    // resumes when the pointer returns.
    press(&canvas, {30, 190});
    move_to(&canvas, {32, 205});
    move_to(&canvas, {34, 215});  // gap
    move_to(&canvas, {36, 230});  // page 1
    move_to(&canvas, {38, 200});  // back on page 0
    release(&canvas, {40, 240});
    ASSERT_EQ(gestures.size(), 1u);
    const GestureRecord& g = gestures[0];
    EXPECT_EQ(g.kind, "ink");
    EXPECT_EQ(g.page, 0);
    EXPECT_EQ(g.p1, QPointF(18, 178));
    EXPECT_EQ(g.p2, g.p1);
    EXPECT_EQ(g.points, (QList<QPointF>{{18, 178}, {20, 193}, {26, 188}}));
}

TEST_F(Canvas, PageCoordinatesFollowTheZoom) {
    std::vector<PageSlot> page_slots(1);
    page_slots[0].x = 12;
    page_slots[0].y = 12;
    page_slots[0].pdf_w = 400;
    page_slots[0].pdf_h = 600;
    canvas.set_slots(page_slots, 2.0);
    canvas.set_mode("note");
    // The offset is taken off in widget pixels before dividing by the zoom: (112 - 12) / 2 = 50.
    // The other order would give 112 / 2 - 12 = 44.
    drag(&canvas, {112, 212}, {112, 212});
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, "click");
    EXPECT_EQ(gestures[0].p1, QPointF(50, 100));
}

TEST_F(Canvas, HitTestRoundsToWholePixelsInsideTheSlot) {
    struct Case {
        QPointF position;
        std::optional<int> page;
    };
    // Positions are rounded before the comparison with the slot, whose pixels run from 12 to 111
    // across: 11.5 becomes 12 and hits, 111.5 becomes 112 and misses. 623.9 becomes 624, one past
    // the last page.
    const Case cases[] = {
        {{11.4, 50}, std::nullopt}, {{11.5, 50}, 0},           {{111.4, 50}, 0}, {{111.5, 50}, std::nullopt},
        {{50, 211.4}, 0},           {{50, 212}, std::nullopt}, {{50, 218}, 1},   {{50, 623.9}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = canvas.hit_test(c.position);
        EXPECT_EQ(hit ? std::optional<int>(hit->page) : std::nullopt, c.page)
            << c.position.x() << "," << c.position.y();
    }
    // The point comes from the unrounded position, 11.5 - 12 = -0.5, so callers must expect page
    // points slightly below zero.
    EXPECT_EQ(canvas.hit_test({11.5, 50})->point, QPointF(-0.5, 38));
}

// Each pan is the step since the previous position, not the distance from the press: 50.6 - 50 =
// 0.6, then 45 - 50.6 = -5.6. The click threshold plays no part, and a release at the last
// position adds no pan.
TEST_F(Canvas, HandModePansOncePerMoveAndShowsTheClosedHand) {
    canvas.set_mode("hand");
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
    press(&canvas, {50, 50});
    EXPECT_EQ(canvas.cursor().shape(), Qt::ClosedHandCursor);
    move_to(&canvas, {50.6, 50});
    move_to(&canvas, {45, 58});
    release(&canvas, {45, 58});
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_NEAR(pans[0].x(), 0.6, 1e-9);
    EXPECT_EQ(pans[0].y(), 0);
    EXPECT_NEAR(pans[1].x(), -5.6, 1e-9);
    EXPECT_EQ(pans[1].y(), 8);
    EXPECT_TRUE(gestures.empty());
}

TEST_F(Canvas, OnlyTheLeftButtonStartsAGestureAndAnyReleaseEndsIt) {
    canvas.set_mode("rect");
    press(&canvas, {50, 50}, Qt::RightButton);
    release(&canvas, {90, 90}, Qt::RightButton);
    EXPECT_TRUE(gestures.empty());

    press(&canvas, {50, 50});
    // The release ends the running gesture whichever button it names, so the left release further
    // down finds nothing left to report.
    release(&canvas, {90, 90}, Qt::RightButton);
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, "drag");
    release(&canvas, {90, 90});
    EXPECT_EQ(gestures.size(), 1u);
}

// The step is +1 for an upward turn and -1 otherwise, so a purely sideways turn with Control also
// gives -1. Without Control the event stays unaccepted, which lets Qt offer it to a parent.
TEST_F(Canvas, ControlWheelZoomsAndAPlainWheelIsLeftToTheScrollArea) {
    QSignalSpy zoom(&canvas, &DocumentCanvas::zoom_step);
    EXPECT_TRUE(test::turn_wheel(&canvas, {0, 120}, Qt::ControlModifier));
    EXPECT_TRUE(test::turn_wheel(&canvas, {0, -120}, Qt::ControlModifier));
    EXPECT_TRUE(test::turn_wheel(&canvas, {120, 0}, Qt::ControlModifier));
    EXPECT_FALSE(test::turn_wheel(&canvas, {0, 120}, Qt::NoModifier));
    ASSERT_EQ(zoom.count(), 3);
    EXPECT_EQ(zoom[0][0].toInt(), 1);
    EXPECT_EQ(zoom[1][0].toInt(), -1);
    EXPECT_EQ(zoom[2][0].toInt(), -1);
}

TEST_F(Canvas, PointerShapeFollowsTheMode) {
    const std::pair<const char*, Qt::CursorShape> cases[] = {
        {"hand", Qt::OpenHandCursor},   {"text", Qt::IBeamCursor},   {"crop", Qt::CrossCursor},
        {"underline", Qt::CrossCursor}, {"ink", Qt::CrossCursor},    {"note", Qt::CrossCursor},
        {"check", Qt::CrossCursor},     {"select", Qt::ArrowCursor}, {"delete_page", Qt::ArrowCursor},
    };
    for (const auto& [mode, shape] : cases) {
        canvas.set_mode(mode);
        EXPECT_EQ(canvas.cursor().shape(), shape) << mode;
    }
}

TEST_F(Canvas, SizesItselfToTheLayoutAndToTheEmptyState) {
    // The far edge of the layout plus 24: 12 + 100 + 24 = 136 across and 424 + 200 + 24 = 648
    // down.
    EXPECT_EQ(canvas.size(), QSize(136, 648));
    auto wide = build_page_layout(std::vector<QSizeF>(3, QSizeF(100, 200)), 1.0, true, true, false, false, 0);
    // A zoom of 0 is stored as 1, which keeps the division for page coordinates defined.
    canvas.set_slots(wide, 0);
    EXPECT_EQ(canvas.zoom(), 1.0);
    EXPECT_EQ(canvas.size(), QSize(118 + 100 + 24, 418 + 24));
    canvas.set_slots({}, 1.0);
    EXPECT_TRUE(canvas.page_slots().empty());
    EXPECT_EQ(canvas.size(), QSize(680, 420));
    // No slots: presses are ignored.
    press(&canvas, {50, 50});
    release(&canvas, {50, 50});
    EXPECT_TRUE(gestures.empty());
}

// The overlay argument is optional: leaving it out keeps the slot's present overlays, while an
// empty list removes them.
TEST_F(Canvas, PageLabelUntilTheImageArrivesAndOverlaysThatStay) {
    const QRect page = *canvas.page_rect(1);
    auto differs_from_page = [&](const QImage& shot) {
        for (int y = page.top(); y <= page.bottom(); ++y)
            for (int x = page.left(); x <= page.right(); ++x)
                if (shot.pixelColor(x, y) != QColor("white"))
                    return true;
        return false;
    };
    EXPECT_TRUE(differs_from_page(canvas.grab().toImage()));  // "Sayfa 2"

    QImage image(100, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Two corners in page units, then a flag that picks the tint, orange when true. Blue falls to
    // 255 - alpha over white: 145 for alpha 110 and 165 for alpha 90.
    canvas.set_page_pixmap(1, image, QList<OverlayRecord>{{10, 10, 50, 30, true}, {10, 100, 50, 120, false}});
    canvas.set_page_pixmap(7, image);  // no such slot
    const QImage tinted = canvas.grab().toImage();
    // Orange at alpha 110 and yellow at alpha 90 over white.
    EXPECT_TRUE(near(tinted.pixelColor(12 + 30, 218 + 20), QColor(255, 205, 145)));
    EXPECT_TRUE(near(tinted.pixelColor(12 + 30, 218 + 110), QColor(255, 240, 165)));
    EXPECT_EQ(tinted.pixelColor(12 + 30, 218 + 60), QColor("white"));

    canvas.set_page_pixmap(1, image);
    EXPECT_EQ(canvas.page_slots()[1].overlays.size(), 2);
    EXPECT_EQ(canvas.grab().toImage(), tinted);
    image.fill(Qt::white);
    canvas.set_page_pixmap(1, image, QList<OverlayRecord>{});
    EXPECT_FALSE(differs_from_page(canvas.grab().toImage()));
}

// A turned view lays a 100 x 200 page out in its turned shape and shows the page, its overlays
// and what a click names where the turn puts them: the page's top-left corner (painted red here)
// goes to the slot's top-right corner at 90 degrees, and so on.
TEST(TurnedCanvas, PagesOverlaysAndClicksFollowTheTurn) {
    struct Case {
        int rotation;
        QSize slot;
        QPoint corner;   // where the page's top-left corner shows, within the slot
        QPoint overlay;  // where the page point (75, 170) shows
    };
    // At 90 degrees the page point (x, y) shows at (200 - y, x), so (75, 170) goes to (30, 75).
    // The corner entries name pixels counted from 0, so (5, 5) goes to 199 - 5 = 194. Read back as
    // a point that is 200 - 194 = 6, hence the limit of 7 below.
    const Case cases[] = {{0, {100, 200}, {5, 5}, {75, 170}},
                          {90, {200, 100}, {194, 5}, {30, 75}},
                          {180, {100, 200}, {94, 194}, {25, 30}},
                          {270, {200, 100}, {5, 94}, {170, 25}}};
    for (const Case& c : cases) {
        DocumentCanvas canvas;
        const bool across = turned_across(c.rotation);
        canvas.set_view_rotation(c.rotation);
        // The caller turns the page sizes before the layout is built; the picture and overlays are
        // passed unturned, and the canvas turns those.
        const std::vector<QSizeF> turned_page{across ? QSizeF(200, 100) : QSizeF(100, 200)};
        canvas.set_slots(build_page_layout(turned_page, 1.0, false, true, false, false, 0), 1.0);
        const QRect slot = *canvas.page_rect(0);
        EXPECT_EQ(slot.size(), c.slot) << c.rotation;
        QImage image(100, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
        canvas.set_page_pixmap(0, image, QList<OverlayRecord>{{60, 150, 90, 190, true}});
        const QImage shot = canvas.grab().toImage();
        const QPoint corner = slot.topLeft() + c.corner;
        EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::red)) << c.rotation;
        EXPECT_TRUE(near(shot.pixelColor(slot.topLeft() + c.overlay), QColor(255, 205, 145))) << c.rotation;
        const auto hit = canvas.hit_test(corner);
        ASSERT_TRUE(hit) << c.rotation;
        EXPECT_LT(hit->point.x(), 7) << c.rotation;
        EXPECT_LT(hit->point.y(), 7) << c.rotation;
        const auto over = canvas.hit_test(slot.topLeft() + c.overlay);
        ASSERT_TRUE(over) << c.rotation;
        EXPECT_NEAR(over->point.x(), 75, 1) << c.rotation;
        EXPECT_NEAR(over->point.y(), 170, 1) << c.rotation;
    }
}

TEST_F(Canvas, TheSelectedObjectIsOutlinedOnItsPageInSelectModeOnly) {
    const QColor crimson("#c41e3a");
    // Page 2's slot is at (12, 218); the object covers (20, 40)-(60, 80) of it.
    canvas.set_selection_outline(PageBox{1, QRectF(QPointF(20, 40), QPointF(60, 80))});
    // The outline is expected within the five pixels outside the object, x 27 to 31 and 72 to 76,
    // leaving the object itself uncovered.
    const QRect left_edge(12 + 20 - 5, 218 + 55, 5, 10);
    const QRect right_edge(12 + 60, 218 + 55, 5, 10);
    const QRect inside(12 + 25, 218 + 45, 30, 30);
    QImage shot = canvas.grab().toImage();
    EXPECT_TRUE(has_colour(shot, left_edge, crimson));
    EXPECT_TRUE(has_colour(shot, right_edge, crimson));
    EXPECT_FALSE(has_colour(shot, inside, crimson));
    EXPECT_FALSE(has_colour(shot, left_edge.translated(0, -206), crimson));  // not on the page above

    canvas.set_mode("rect");
    EXPECT_FALSE(has_colour(canvas.grab().toImage(), left_edge, crimson));
    canvas.set_mode("select");

    // An object at the page's corner is outlined inside the page, not over its frame.
    canvas.set_selection_outline(PageBox{1, QRectF(QPointF(0, 0), QPointF(30, 20))});
    shot = canvas.grab().toImage();
    // Outside this object the line would fall into the margin left of x 12, so it is expected at x
    // 12 to 14 instead.
    EXPECT_TRUE(has_colour(shot, QRect(12, 218 + 5, 3, 5), crimson));
    EXPECT_FALSE(has_colour(shot, QRect(0, 210, 12, 30), crimson));

    canvas.set_empty();
    EXPECT_FALSE(canvas.selection_outline());
}

TEST_F(Canvas, PageFrameAndBackgroundsUseTheChromeColours) {
    canvas.set_empty_bg("#2a3038");
    canvas.set_page_bg("#1a1d23");
    const QImage shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor("#2a3038"));
    EXPECT_EQ(shot.pixelColor(20, 20), QColor("#1a1d23"));
    // One pixel of black at alpha 32 round the page.
    EXPECT_TRUE(near(shot.pixelColor(11, 100), QColor(0x2a * 223 / 255, 0x30 * 223 / 255, 0x38 * 223 / 255)));
    EXPECT_EQ(shot.pixelColor(10, 100), QColor("#2a3038"));
}

}  // namespace
}  // namespace velumo::viewer
