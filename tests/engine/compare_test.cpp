/*
 * Checks the comparison of two documents: whether two pages differ, which pages differ, the
 * picture that marks the differences and the sentence that sums them up. Pages are built in memory
 * from short content streams, mostly blank or with one black square, so the expected pixels can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/compare/compare.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// PDF content counts y from the bottom, page space from the top: 842 - 700 = 142 and 842 - 600 =
// 242.
const std::string kSquare = "0 0 0 rg 100 600 100 100 re f";  // page space (100,142)-(200,242) on A4

mu::Document one_page(const std::string& content, double width = 595, double height = 842) {
    return test::make_document({{width, height, content}});
}

TEST(PageDiffers, ComparesSampledBytesWithATolerance) {
    struct Case {
        const char* what;
        mu::Document other;
        bool differs;
    };
    const mu::Document page = one_page("");
    // Small changes pass in two ways: too few bytes differ, or each differs too little. Grey 0.95
    // is about 242 of 255, so the whole page is off by some 13 levels and still counts as equal.
    Case cases[] = {
        {"the same page", one_page(""), false},
        {"another size", one_page("", 612, 792), true},
        {"a square", one_page(kSquare), true},
        // A dot of about one pixel changes fewer than 12 of the sampled bytes.
        {"a dot", one_page("0 0 0 rg 300 400 2.5 2.5 re f"), false},
        {"light grey, within the tolerance", one_page("0.95 0.95 0.95 rg 0 0 595 842 re f"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_differs(page, 0, c.other, 0), c.differs) << c.what;
}

TEST(DifferingPages, ListsChangedPagesAmongThoseBothHave) {
    // Squares are on pages 1 and 4, counted from 0. The other document ends at page 2, so page 4
    // is not compared, whichever document comes first.
    const mu::Document five = test::make_document({{595, 842, ""}, {595, 842, kSquare}, {}, {}, {595, 842, kSquare}});
    const mu::Document three = test::make_document({{}, {}, {}});
    EXPECT_EQ(differing_pages(five, three), std::vector<int>{1});
    EXPECT_EQ(differing_pages(three, five), std::vector<int>{1});
    EXPECT_TRUE(differing_pages(five, five).empty());
}

// Takes page points and finds the pixel at 0.9 pixels per point, three bytes each: (150, 190) is
// row 171, column 135. The pointer leads into pix, which must outlive it.
const unsigned char* pixel(const PagePixels& pix, double x, double y) {
    return pix.samples.data() + int(y * 0.9) * pix.stride + int(x * 0.9) * 3;
}

bool is_mark(const unsigned char* p) { return p[0] == 214 && p[1] == 48 && p[2] == 48; }

TEST(DiffImage, PaintsDifferingPixelsRedOnTheFirstPage) {
    const PagePixels diff = diff_image(one_page(kSquare), 0, one_page(""), 0);
    EXPECT_EQ(diff.width, 536);  // 595 × 0.9, rounded up
    EXPECT_EQ(diff.components, 3);
    EXPECT_TRUE(is_mark(pixel(diff, 150, 190)));
    const unsigned char* outside = pixel(diff, 400, 500);
    EXPECT_EQ(std::make_tuple(outside[0], outside[1], outside[2]), std::make_tuple(255, 255, 255));

    const PagePixels same = diff_image(one_page(kSquare), 0, one_page(kSquare), 0);
    // Where the pages agree, the first page's own colour stays, here the black of the square.
    const unsigned char* kept = pixel(same, 150, 190);
    EXPECT_EQ(std::make_tuple(kept[0], kept[1], kept[2]), std::make_tuple(0, 0, 0));
}

TEST(DiffImage, StretchesASecondPageOfAnotherSize) {
    // Half the size, the square at half the place: stretched, it covers the first page's square.
    const mu::Document half = one_page("0 0 0 rg 50 300 50 50 re f", 297.5, 421);
    const PagePixels diff = diff_image(one_page(kSquare), 0, half, 0);
    EXPECT_EQ(diff.width, 536);
    EXPECT_FALSE(is_mark(pixel(diff, 150, 190)));
    // Against a blank page the stretched square must show as a mark, which proves that the
    // unmarked pixel above came from a match.
    const PagePixels against_blank = diff_image(one_page(""), 0, half, 0);
    EXPECT_TRUE(is_mark(pixel(against_blank, 150, 190)));
    EXPECT_FALSE(is_mark(pixel(against_blank, 400, 500)));
}

TEST(CompareSummary, AddsWhatTheCountsSay) {
    // The note on page counts depends on left and right, the closing note on a count of 0; the
    // second case has both.
    const std::tuple<int, int, int, std::string> cases[] = {
        {3, 3, 0,
         "Açık belge 3 sayfa, diğer belge 3 sayfa. Görünür fark: 0 sayfa. Ortak sayfalarda belirgin fark yok."},
        {5, 3, 0,
         "Açık belge 5 sayfa, diğer belge 3 sayfa. Görünür fark: 0 sayfa. Sayfa sayıları farklı. Ortak sayfalarda "
         "belirgin fark yok."},
        {4, 4, 2, "Açık belge 4 sayfa, diğer belge 4 sayfa. Görünür fark: 2 sayfa."},
        {2, 3, 1, "Açık belge 2 sayfa, diğer belge 3 sayfa. Görünür fark: 1 sayfa. Sayfa sayıları farklı."},
    };
    for (const auto& [left, right, count, summary] : cases)
        EXPECT_EQ(compare_summary(left, right, count), summary);
}

}  // namespace
}  // namespace velumo::engine
