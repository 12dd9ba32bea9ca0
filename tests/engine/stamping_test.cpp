/*
 * Stamps headers, footers and watermarks onto documents in memory and reads them back to check
 * their text, place, size and colour. Positions are those of the page as displayed, with y growing
 * downwards from its top, so a header has small y values and a footer large ones. Most tests go
 * through spans_on or page_words; the readability test compares grey pixels rendered before and
 * after stamping. Failures are checked by their message, and for a watermark that does not fit
 * also by the document staying the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/fonts/program_font.h"
#include "engine/rewrite/stamping.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_extraction.h"
#include "session/session.h"
#include "support/failure_of.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// The spans of a page that are not white space, in page space.
std::vector<TextSpan> spans_on(const mu::Document& doc, int index) {
    // The page is held in a variable so that the pointer passed on stays valid during extraction.
    auto page = doc.load_page(index);
    auto spans = _text_spans(page.get());
    // A span of plain spaces, or an empty one, finds no other character and goes. The tests rely
    // on this when they count spans and pick them by index.
    std::erase_if(spans, [](const TextSpan& s) { return s.text.find_first_not_of(' ') == std::string::npos; });
    return spans;
}

double centre_x(const Rect& r) { return (r.x0 + r.x1) / 2; }
double centre_y(const Rect& r) { return (r.y0 + r.y1) / 2; }

// The box is in PDF coordinates, measured from the bottom left of the sheet: (100, 200, 400, 600)
// leaves a page 300 wide and 400 high.
void crop(mu::Document& doc, int index, fz_rect box) {
    auto page = doc.load_page(index);
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_rect(ctx, page.get()->obj, PDF_NAME(CropBox), box); });
}

TEST(FormatMarker, ReplacesOnlyTheExactTokensEverywhere) {
    struct Case {
        const char* template_text;
        int number, total;
        const char* text;
    };
    // The number may exceed the total, as in "5 / 3". In "{{n}}" the inner token is replaced and
    // the outer braces stay, which gives "{7}"; another case or a space inside the braces leaves
    // the text as it is.
    const Case cases[] = {
        {"{n} / {toplam}", 5, 3, "5 / 3"},
        {"Sayfa {n}, {n}. sayfa; toplam {toplam}", 12, 40, "Sayfa 12, 12. sayfa; toplam 40"},
        {"{N} { n } {Toplam} {toplam }", 1, 2, "{N} { n } {Toplam} {toplam }"},
        {"{{n}} {n}{toplam}", 7, 9, "{7} 79"},
        {"Gizli", 1, 1, "Gizli"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_marker(c.template_text, c.number, c.total), c.text) << c.template_text;
}

TEST(HeaderFooter, NumbersEveryPageCentredInItsBoxes) {
    mu::Document doc = test::blank_document(3);
    // Size 10, with numbering from 5: the three pages read 5, 6 and 7, while the total stays the
    // real page count, so the last footer is "7 / 3".
    apply_header_footer(doc, "Rapor — {toplam} sayfa", "{n} / {toplam}", 10, 5);
    const ProgramFont font = ProgramFont::load();
    for (int i = 0; i < 3; ++i) {
        auto spans = spans_on(doc, i);
        ASSERT_EQ(spans.size(), 2u) << i;
        EXPECT_EQ(spans[0].text, "Rapor — 3 sayfa");
        EXPECT_EQ(spans[1].text, std::to_string(5 + i) + " / 3");
        for (const TextSpan& s : spans) {
            EXPECT_NEAR(centre_x(s.bbox), 595.0 / 2, 0.5) << s.text;
            EXPECT_NEAR(s.size, 10, 0.01);
            // Each part is scaled to 255 and rounded: 0.15 gives 38 (0x26), 0.17 gives 43 (0x2b)
            // and 0.2 gives 51 (0x33).
            EXPECT_EQ(s.color, 0x262b33u);  // (0.15, 0.17, 0.2)
        }
        // First baselines one ascender below the boxes' tops: 16 and 842 - 22 - 10.
        EXPECT_NEAR(spans[0].origin.y, 16 + font.ascender() * 10, 0.01);
        EXPECT_NEAR(spans[1].origin.y, 810 + font.ascender() * 10, 0.01);
    }
}

TEST(HeaderFooter, OnlyOnePageOrOnlyOneTemplate) {
    mu::Document doc = test::blank_document(10);
    // A header of spaces counts as none. The last argument picks the page by its index from 0, and
    // the number still follows the page's place in the document: index 3 reads "4 / 10".
    apply_header_footer(doc, "   ", "{n} / {toplam}", 10, 1, 3);
    const auto texts = test::page_texts(doc);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texts[i], i == 3 ? "4 / 10" : "") << i;

    mu::Document headed = test::blank_document(1);
    apply_header_footer(headed, "Yalnızca üstbilgi", "", 12, 1);
    auto spans = spans_on(headed, 0);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_LT(spans[0].bbox.y1, 50);

    // Index 10 is one past the last of ten pages; the message counts from 1 and so names page 11.
    EXPECT_EQ(test::failure_of([&] { apply_header_footer(doc, "", "{n}", 10, 1, 10); }), "Sayfa 11 bu belgede yok.");
}

// At the larger sizes one line of the font is taller than the footer box: the box grows upwards
// instead of the footer being dropped.
TEST(HeaderFooter, LargeSizesStillFitOnThePage) {
    mu::Document doc = test::blank_document(1);
    apply_header_footer(doc, "ÜST", "ALT", 28, 1);
    auto spans = spans_on(doc, 0);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_GE(spans[0].bbox.y0, 16 - 0.5);
    // The footer's lower limit is 842 - 14 = 828 at this size too; the next check keeps the taller
    // box from climbing far up the page.
    EXPECT_LE(spans[1].bbox.y1, 842 - 14 + 0.5);
    EXPECT_GT(spans[1].bbox.y0, 760);
}

// Turned and cropped pages get their lines at the top and bottom of the page as displayed,
// reading upright there.
TEST(HeaderFooter, SitsOnTheDisplayedPage) {
    mu::Document doc = test::make_document({{595, 842, "", 90}, {595, 842, "", 270}, {595, 842, "", 0}});
    crop(doc, 2, fz_make_rect(100, 200, 400, 600));
    apply_header_footer(doc, "Üst {n}", "Alt {n}", 10, 1);
    // Sizes as displayed: a quarter turn swaps 595 and 842, and the crop leaves 300 × 400. The
    // centre of the cropped page is expected at 150, so x counts from the edge of the crop box and
    // not of the sheet.
    const double widths[] = {842, 842, 300}, heights[] = {595, 595, 400};
    for (int i = 0; i < 3; ++i) {
        auto spans = spans_on(doc, i);
        ASSERT_EQ(spans.size(), 2u) << i;
        EXPECT_EQ(spans[0].text, "Üst " + std::to_string(i + 1));
        for (const TextSpan& s : spans) {
            EXPECT_EQ(s.direction, 0) << i;
            EXPECT_NEAR(centre_x(s.bbox), widths[i] / 2, 0.5) << i;
        }
        EXPECT_LT(spans[0].bbox.y1, 40) << i;
        EXPECT_GT(spans[1].bbox.y0, heights[i] - 40) << i;
        EXPECT_LT(spans[1].bbox.y1, heights[i]) << i;
    }
}

// The watermark's line runs at the angle given (counter-clockwise on the page) through the page's
// centre, on plain, turned and cropped pages alike.
TEST(Watermark, CentredOnTheDisplayedPageAtItsAngle) {
    struct Case {
        int rotate;
        bool cropped;
        double angle;
    };
    const Case cases[] = {{0, false, 0},   {0, false, 35},  {0, false, -35},  {90, false, 0},
                          {90, false, 35}, {270, true, 80}, {180, false, -80}};
    for (const Case& c : cases) {
        mu::Document doc = test::make_document({{595, 842, "", c.rotate}});
        if (c.cropped)
            crop(doc, 0, fz_make_rect(50, 60, 450, 760));
        apply_watermark(doc, "GİZLİ ŞİRKET İÇİ", 40, c.angle);
        auto page = doc.load_page(0);
        const Rect bounds = page_bounds(page.get());
        auto words = page_words(doc, 0);
        ASSERT_EQ(words.size(), 3u) << c.rotate << " " << c.angle;
        EXPECT_EQ(words[0].text + " " + words[1].text + " " + words[2].text, "GİZLİ ŞİRKET İÇİ");
        // The line's direction is measured between the centres of its first and last letters.
        const Rect& first = words[0].chars.front();
        const Rect& last = words[2].chars.back();
        // y grows downwards, so it is negated to make a rising line positive: at 35 degrees the
        // last letter lies to the right of the first and has a smaller y.
        const double degrees =
            std::atan2(-(centre_y(last) - centre_y(first)), centre_x(last) - centre_x(first)) * 180 / std::numbers::pi;
        EXPECT_NEAR(degrees, c.angle, 1.5) << c.rotate << " " << c.angle;
        // The outer two words are enough for the extent of the line, since the middle one lies
        // between them.
        const Rect all = words[0].bbox.united(words[2].bbox);
        EXPECT_NEAR(centre_x(all), centre_x(bounds), 3) << c.rotate << " " << c.angle;
        EXPECT_NEAR(centre_y(all), centre_y(bounds), 12) << c.rotate << " " << c.angle;
    }
}

TEST(Watermark, GreyInFrontAndWrittenAgainEachTime) {
    Session session;
    session.adopt(test::make_document({{595, 842, "BT /F1 12 Tf 72 421 Td (ALTTA) Tj ET", 0}}), std::nullopt, "");
    // Two separate mutate calls make two undo steps. The second stamp is added to the first and
    // does not replace it, hence three spans with the page's own text.
    session.mutate([](mu::Document& doc) { apply_watermark(doc, "TASLAK", 54, 35); });
    session.mutate([](mu::Document& doc) { apply_watermark(doc, "TASLAK", 54, 35); });
    auto spans = spans_on(session.doc(), 0);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].text, "ALTTA");  // the page's own text first: the stamps are drawn over it
    EXPECT_EQ(spans[2].text, "TASLAK");
    // 0.1 × 255 is 25.5, rounded to 26 (0x1a). Extraction gives the colour as set, without the
    // opacity mixed in.
    EXPECT_EQ(spans[2].color, 0x1a1a1au);  // (0.1, 0.1, 0.1), laid on at 30 %
    // Takes back the second stamp alone, leaving the page's text and the first stamp.
    session.undo();
    EXPECT_EQ(spans_on(session.doc(), 0).size(), 2u);
}

// The page rendered at 72 dpi in grey, one byte a pixel.
std::vector<unsigned char> grey_pixels(const mu::Document& doc, int index) {
    fz_document* d = doc.fz();
    // The identity matrix gives one pixel per point, and the final 0 asks for no alpha channel, so
    // bare paper comes out as 255.
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_from_page_number(ctx, d, index, fz_identity, fz_device_gray(ctx), 0);
    }));
    fz_pixmap* pix = pixmap.get();
    const unsigned char* samples = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_samples(ctx, pix); });
    const auto size =
        mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_stride(ctx, pix) * fz_pixmap_height(ctx, pix); });
    // The samples belong to the pixmap, which the holder releases on return, so they are copied
    // out first.
    return std::vector<unsigned char>(samples, samples + size);
}

// Body text under a large watermark: every dark pixel of its letters stays dark, the stamp still
// shows on the paper around them, and the words still extract.
TEST(Watermark, TheTextUnderItStaysReadable) {
    std::string body;
    // Baselines run from 40 to 40 + 39 × 19 = 781, so the forty lines stay within the page height
    // of 842.
    for (int line = 0; line < 40; ++line)
        body += "BT /F1 14 Tf 40 " + std::to_string(40 + line * 19) + " Td (Okunur satir okunur satir okunur) Tj ET\n";
    mu::Document doc = test::make_document({{595, 842, body, 0}});
    // Has to be rendered before the stamp, which changes the document in place.
    const auto before = grey_pixels(doc, 0);
    apply_watermark(doc, "TASLAK", 120, 35);
    const auto after = grey_pixels(doc, 0);
    ASSERT_EQ(before.size(), after.size());
    int letters = 0, covered = 0, still_dark = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Pixels darker than 40 count as letters and must stay below 100. Pure white that falls
        // below 250 counts as covered: at 30 % the stamp takes paper from 255 to about 186. The
        // grey edges of letters fall into neither group.
        if (before[i] < 40) {
            ++letters;
            still_dark += after[i] < 100 ? 1 : 0;
        } else if (before[i] == 255 && after[i] < 250) {
            ++covered;
        }
    }
    // Without a minimum, a page that rendered blank would pass the next check with 0 equal to 0.
    EXPECT_GT(letters, 5000);
    EXPECT_EQ(still_dark, letters);
    EXPECT_GT(covered, 5000) << "the watermark shows";
    auto spans = spans_on(doc, 0);
    EXPECT_EQ(spans.front().text, "Okunur satir okunur satir okunur");
    EXPECT_EQ(spans.back().text, "TASLAK");
}

TEST(Watermark, TooLongForThePageFailsWithNothingWritten) {
    mu::Document doc = test::blank_document(2);
    const auto before = test::bytes_of(doc);
    std::string text;
    // Forty repeats of 18 characters make 720, far too many for one line at size 120.
    for (int i = 0; i < 40; ++i)
        text += "ÇOK UZUN FİLİGRAN ";
    EXPECT_EQ(test::failure_of([&] { apply_watermark(doc, text, 120, 35); }),
              "Filigran sayfaya sığmadı. Metni kısaltın veya puntoyu düşürün.");
    // Comparing the whole file shows that neither page was touched before the failure. This relies
    // on bytes_of giving the same bytes for an unchanged document.
    EXPECT_EQ(test::bytes_of(doc), before);
}

}  // namespace
}  // namespace velumo::engine
