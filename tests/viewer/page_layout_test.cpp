/*
 * Checks the arithmetic that turns page sizes, zoom and view flags into slots on the canvas, and
 * the rule that pairs facing pages. Slots are reduced to plain numbers so that a whole arrangement
 * can be compared and printed at once. The table runs one test per arrangement, and the remaining
 * tests cover pairing and the stored sizes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "viewer/page_layout.h"

namespace velumo::viewer {
namespace {

struct Placed {
    int index, x, y, width, height;
    friend bool operator==(const Placed&, const Placed&) = default;
    // googletest prints this in failure messages in place of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Placed& p) {
        return out << "page " << p.index << " at (" << p.x << ", " << p.y << ") " << p.width << "x" << p.height;
    }
};

std::vector<Placed> placed(const std::vector<PageSlot>& page_slots) {
    std::vector<Placed> out;
    for (const PageSlot& s : page_slots)
        out.push_back({s.index, s.x, s.y, s.width(), s.height()});
    return out;
}

std::vector<QSizeF> pages(int count, QSizeF size) { return std::vector<QSizeF>(count, size); }

// For five pages, pairs start at even indexes without a cover: 0-1, 2-3, then 4 alone. A cover
// stands alone and shifts the rest to odd starts: 0, then 1-2 and 3-4. Either page of a spread
// gives the same pair.
TEST(FacingPair, FormsTheSameSpreadsWithAndWithoutCover) {
    struct Case {
        int current;
        FacingPair without_cover, with_cover;
    };
    const Case cases[] = {
        {0, {0, 1}, {0, std::nullopt}}, {1, {0, 1}, {1, 2}}, {2, {2, 3}, {1, 2}}, {3, {2, 3}, {3, 4}},
        {4, {4, std::nullopt}, {3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_facing_pair(c.current, 5, false), c.without_cover) << "current " << c.current;
        EXPECT_EQ(_facing_pair(c.current, 5, true), c.with_cover) << "current " << c.current;
    }
    // No pages give an empty pair. With two pages and a cover, page 1 has no partner and stands
    // alone.
    EXPECT_EQ(_facing_pair(0, 0, false), FacingPair{});
    EXPECT_EQ(_facing_pair(1, 2, true), (FacingPair{1, std::nullopt}));
}

// Filled by position in the table, so the order of the fields matters. The name becomes part of
// the test's name and has to be unique, with letters, digits and underscores alone.
struct LayoutCase {
    const char* name;
    std::vector<QSizeF> sizes;
    double zoom;
    bool facing, continuous, cover, gutter;
    int current;
    std::vector<Placed> expected;
};

class PageLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayout, PlacesPages) {
    const LayoutCase& c = GetParam();
    const auto page_slots = build_page_layout(c.sizes, c.zoom, c.facing, c.continuous, c.cover, c.gutter, c.current);
    EXPECT_EQ(placed(page_slots), c.expected);
    for (const PageSlot& slot : page_slots) {
        // The layout supplies geometry alone; pictures and overlays are filled in later.
        EXPECT_TRUE(slot.pixmap.isNull());
        EXPECT_TRUE(slot.overlays.isEmpty());
    }
}

// Fractional on purpose: at zoom 1.15 it gives 684.57 x 968.17, which has to be cut to 684 x 968.
const QSizeF A4{595.28, 841.89};
const QSizeF TALL{100, 200};

INSTANTIATE_TEST_SUITE_P(
    Arrangements, PageLayout,
    testing::Values(
        LayoutCase{"empty", {}, 1.0, true, true, true, false, 0, {}},
        LayoutCase{"zoom_0_is_1", {TALL}, 0, false, false, false, false, 0, {{0, 12, 12, 100, 200}}},
        LayoutCase{"tiny_page_is_one_pixel", {{0.4, 0.4}}, 1.0, false, true, false, false, 0, {{0, 12, 12, 1, 1}}},
        LayoutCase{"a4_truncated", {A4}, 1.15, false, false, false, false, 0, {{0, 12, 12, 684, 968}}},
        LayoutCase{
            "single_page_current_3", pages(5, TALL), 1.0, false, false, false, false, 3, {{3, 12, 12, 100, 200}}},
        LayoutCase{
            "current_beyond_last_page", pages(5, TALL), 1.0, false, false, false, false, 9, {{4, 12, 12, 100, 200}}},
        LayoutCase{"facing_one_page", {TALL}, 1.0, true, false, false, false, 0, {{0, 12, 12, 100, 200}}},
        LayoutCase{
            "facing_cover_second_of_two", pages(2, TALL), 1.0, true, false, true, false, 1, {{1, 12, 12, 100, 200}}},
        LayoutCase{"facing_spread_of_unequal_pages",
                   {TALL, TALL, {50, 80}, {120, 60}},
                   2.0,
                   true,
                   false,
                   false,
                   false,
                   3,
                   {{2, 12, 12, 100, 160}, {3, 118, 12, 240, 120}}},
        LayoutCase{"column_left_aligned_with_gutter",
                   {{300, 100}, {100, 50}, {200, 20}},
                   1.0,
                   false,
                   true,
                   false,
                   true,
                   2,
                   {{0, 12, 12, 300, 100}, {1, 12, 130, 100, 50}, {2, 12, 198, 200, 20}}},
        LayoutCase{"continuous_facing_five_pages",
                   pages(5, TALL),
                   1.0,
                   true,
                   true,
                   false,
                   false,
                   0,
                   {{0, 12, 12, 100, 200},
                    {1, 118, 12, 100, 200},
                    {2, 12, 218, 100, 200},
                    {3, 118, 218, 100, 200},
                    {4, 12, 424, 100, 200}}},
        LayoutCase{"continuous_facing_cover_four_pages",
                   pages(4, TALL),
                   1.0,
                   true,
                   true,
                   true,
                   false,
                   0,
                   {{0, 12, 12, 100, 200}, {1, 12, 218, 100, 200}, {2, 118, 218, 100, 200}, {3, 12, 424, 100, 200}}},
        LayoutCase{"row_height_is_the_taller_page",
                   {{100, 100}, {100, 300}, {100, 100}},
                   1.5,
                   true,
                   true,
                   false,
                   false,
                   0,
                   {{0, 12, 12, 150, 150}, {1, 168, 12, 150, 450}, {2, 12, 468, 150, 150}}},
        LayoutCase{"gutter_widens_pair_and_row_gaps",
                   pages(3, TALL),
                   1.0,
                   true,
                   true,
                   false,
                   true,
                   0,
                   {{0, 12, 12, 100, 200}, {1, 130, 12, 100, 200}, {2, 12, 230, 100, 200}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The stored width may be 0, cut down from 0.4, while rect() still reports one pixel. The next
// slot follows the cut height of 10, not 10.9, and starts at 28.
TEST(PageLayoutSlot, KeepsTheTruncatedOnScreenSizeAndAtLeastOnePixel) {
    const auto page_slots = build_page_layout(std::vector<QSizeF>{{0.4, 10.9}, A4}, 1.0, false, true, false, false, 0);
    EXPECT_EQ(page_slots[0].pdf_w, 0);
    EXPECT_EQ(page_slots[0].pdf_h, 10);
    EXPECT_EQ(page_slots[0].rect(), QRect(12, 12, 1, 10));
    EXPECT_EQ(page_slots[1].pdf_w, 595);
    EXPECT_EQ(page_slots[1].y, 12 + 10 + 6);
}

}  // namespace
}  // namespace velumo::viewer
