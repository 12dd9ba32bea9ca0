/*
 * Checks how positioned text spans are gathered into visual lines and paragraphs, which of them a
 * point on the page picks, and how outlined text and placed rectangles are handled. The grouping
 * cases build spans or lines by hand and pass them straight to _visual_lines or
 * paragraph_in_lines, so the geometry is tested without a PDF. The page queries and the
 * outlined-text cases run on documents instead, either made in memory or opened from the shared
 * fixtures. Positions are in points with y growing downwards, so a larger baseline means a lower
 * line. The tests share constants and helpers but no changing state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_geometry.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// The box follows from the baseline by a fixed rule that the expected values below rely on: size
// 10 on baseline 100 gives a box from 92 to 102.5. Changing 0.8 or 0.25 would shift the limits and
// hit points in the later tests.
TextSpan span(std::string text, double x0, double baseline, double x1, double size = 10) {
    TextSpan s;
    s.text = std::move(text);
    s.bbox = {x0, baseline - 0.8 * size, x1, baseline + 0.25 * size};
    s.origin = {x0, baseline};
    s.size = size;
    return s;
}

// Uses the same box rule as span(), but makes the finished record directly, so the paragraph tests
// do not depend on how lines are built. The direction is left at its default; the sideways test
// sets it by hand.
LineRecord line(std::string text, double x0, double baseline, double x1, double size = 10, bool bold = false) {
    LineRecord l;
    l.text = std::move(text);
    l.bbox = {x0, baseline - 0.8 * size, x1, baseline + 0.25 * size};
    l.origin = {x0, baseline};
    l.size = size;
    l.bold = bold;
    return l;
}

// Several expected values are measured from these edges: a limit of 834 is 842 - 8, and a right
// edge of 555 is 595 - 40.
const Rect A4{0, 0, 595, 842};

// The texts of the paragraph's lines as paragraph_in_lines joins them.
std::string paragraph_text(const std::vector<LineRecord>& lines, Point at) {
    auto p = paragraph_in_lines(lines, at, A4);
    return p ? p->text : "<none>";
}

TEST(VisualLines, SpansJoinTheSeedsBaselineWithinTheGap) {
    // Seed size 10: baselines may differ by 3.5, boxes must come within 16 pt of a member.
    struct Case {
        const char* what;
        std::vector<TextSpan> spans;
        std::size_t lines;
    };
    // The order of the spans matters in the fifth case: "c" starts 60 pt from "a" and comes before
    // "b", so it can join only once "b" is a member, 10 pt away. In the sixth, "c" is 3 pt below
    // "b" but 6 below the seed "a", which keeps it out. In the last, "b" is 15 pt from the blank
    // span but 25 from "a", and the blank gives no bridge.
    const Case cases[] = {
        {"10 pt apart", {span("a", 100, 100, 150), span("b", 160, 100, 200)}, 1},
        {"20 pt apart", {span("a", 100, 100, 150), span("b", 170, 100, 200)}, 2},
        {"baseline 3.4 lower", {span("a", 100, 100, 150), span("b", 155, 103.4, 200)}, 1},
        {"baseline 3.6 lower", {span("a", 100, 100, 150), span("b", 155, 103.6, 200)}, 2},
        {"reached through a member", {span("a", 100, 100, 150), span("c", 210, 100, 250), span("b", 160, 100, 200)}, 1},
        {"tested against the seed, not the member",
         {span("a", 100, 100, 150), span("b", 155, 103, 200), span("c", 205, 106, 250)},
         2},
        {"a blank span never joins",
         {span("a", 100, 100, 150), span("   ", 150, 100, 160), span("b", 175, 100, 200)},
         2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_visual_lines(c.spans).size(), c.lines) << c.what;
}

// The spans are passed out of reading order. "geniş " is 100 pt wide against 28 and 25 for the
// others, so size, weight and colour must be its own.
TEST(VisualLines, LineTakesTextLeftToRightAndStyleFromTheWidestSpan) {
    TextSpan wide = span("geniş ", 130, 100, 230, 11);
    wide.color = 0x336699;
    wide.flags = SPAN_BOLD;
    TextSpan narrow = span("dar", 100, 101, 128, 9);
    auto lines = _visual_lines({wide, narrow, span("son", 235, 100, 260)});
    ASSERT_EQ(lines.size(), 1u);
    // No space is put between "dar" and "geniş", whose gap is only 2 pt. The 5 pt gap before "son"
    // adds none either, because "geniş " already ends with one.
    EXPECT_EQ(lines[0].text, "dargeniş son");
    // The x is that of the leftmost span, while the y is the wide span's baseline, 100, and not
    // the 101 of "dar".
    EXPECT_EQ(lines[0].origin, (Point{100, 100}));
    EXPECT_DOUBLE_EQ(lines[0].size, 11);
    EXPECT_TRUE(lines[0].bold);
    EXPECT_NEAR(lines[0].color[0], 0x33 / 255.0, 1e-9);
    EXPECT_NEAR(lines[0].color[2], 0x99 / 255.0, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0].bbox.x1, 260);
}

TEST(VisualLines, AGapBetweenSpansReadsAsASpace) {
    struct Case {
        const char* what;
        std::vector<TextSpan> spans;
        const char* text;
    };
    // The bullet ends at 89.1 and its word starts at 99.4, a gap of 10.3 pt that must read as a
    // space. Between "Ö" and "rnek" it is 0.1 pt, so the word stays whole. The last two cases have
    // gaps of 4 and 3 pt but bring their own space, which must not be doubled.
    const Case cases[] = {
        {"bullet set apart by moving the pen",
         {span("•", 85.2, 100, 89.1, 11), span("Görme", 99.4, 100, 130, 11)},
         "• Görme"},
        {"letters of one word in two fonts",
         {span("Ö", 100, 100, 107, 11), span("rnek", 107.1, 100, 130, 11)},
         "Örnek"},
        {"the space is already there", {span("bir ", 100, 100, 120), span("iki", 124, 100, 140)}, "bir iki"},
        {"a space starts the next span", {span("bir", 100, 100, 118), span(" iki", 121, 100, 140)}, "bir iki"},
    };
    for (const Case& c : cases) {
        auto lines = _visual_lines(c.spans);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].text, c.text) << c.what;
    }
}

TEST(VisualLines, LinesAreSortedByBaselineThenLeftEdge) {
    // The input is in reverse order. "b" and "c" share baseline 200 but lie 150 pt apart, so they
    // stay two lines and the left edge decides between them.
    auto lines = _visual_lines({span("c", 300, 200, 350), span("b", 100, 200, 150), span("a", 100, 100, 150)});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_EQ(lines[1].text, "b");
    EXPECT_EQ(lines[2].text, "c");
}

TEST(ParagraphInLines, GroupsBySizeWeightLeftEdgeAndBaselineRhythm) {
    // The heading sits 12 pt above the body, the same step as inside the body, so only its weight
    // parts them. "Küçük" has the right edge and rhythm but differs by 0.7 in size. The two
    // columns interleave by baseline, so lines of the other column must be skipped without ending
    // the paragraph.
    const std::vector<LineRecord> lines = {
        line("Başlık", 72, 88, 200, 10, true), line("Sol bir", 72, 100, 280),  line("Sağ bir", 320, 100, 520),
        line("Sol iki", 72, 112, 280),         line("Sağ iki", 320, 112, 520), line("Sol üç", 72, 124, 280),
        line("Küçük", 72, 136, 200, 9.3),      line("Sonra", 72, 160, 280),  // a blank line above: 2.4 x size
        line("Yakın", 72, 164, 280),                                         // closer than 0.55 x size to "Sonra"
    };
    EXPECT_EQ(paragraph_text(lines, {100, 110}), "Sol bir Sol iki Sol üç");
    EXPECT_EQ(paragraph_text(lines, {400, 110}), "Sağ bir Sağ iki");
    EXPECT_EQ(paragraph_text(lines, {100, 86}), "Başlık");
    // This point lies in the boxes of both "Sonra" (152 to 162.5) and "Yakın" (156 to 166.5),
    // which are equally large; the one listed first is expected. Their baselines are 4 pt apart,
    // under the 5.5 needed at size 10, so they do not join.
    EXPECT_EQ(paragraph_text(lines, {100, 158}), "Sonra");
    // The heading's box ends at 90.5 and the first body line's starts at 92. A point between them
    // hits nothing; the nearest line is not taken instead.
    EXPECT_EQ(paragraph_text(lines, {100, 91.2}), "<none>");  // between the heading and the body
}

TEST(ParagraphInLines, SizesWithinSixTenthsJoin) {
    // The difference here is 0.5. The grouping test above has the other side of the rule, where
    // 0.7 keeps a line out.
    const std::vector<LineRecord> lines = {line("bir", 72, 100, 280, 10), line("iki", 72, 112, 280, 10.5)};
    EXPECT_EQ(paragraph_text(lines, {100, 98}), "bir iki");
}

TEST(ParagraphInLines, CursorCountsCodePointsToTheClickedLine) {
    const std::vector<LineRecord> lines = {line(" Bir iki ", 72, 100, 280), line("üç dört", 72, 112, 280)};
    auto second = paragraph_in_lines(lines, {100, 110}, A4);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "Bir iki üç dört");
    // The blanks around the first line are trimmed before counting: "Bir iki" has 7 characters and
    // the joining space makes 8, the place where the clicked line begins. Counting the untrimmed
    // text would put the cursor too far right.
    EXPECT_EQ(second->cursor, 8);
    EXPECT_EQ(paragraph_in_lines(lines, {100, 98}, A4)->cursor, 0);
}

TEST(ParagraphInLines, LeadingWidthAndOrigin) {
    // Baseline steps 14 and 16: the upper middle value; the indented first line does not set x.
    auto three =
        paragraph_in_lines({line("a", 80, 100, 300), line("b", 72, 114, 290), line("c", 72, 130, 250)}, {100, 112}, A4);
    ASSERT_TRUE(three);
    EXPECT_DOUBLE_EQ(three->leading, 16);
    // The width runs from the leftmost edge, 72, to the rightmost, 300, though these belong to
    // different lines.
    EXPECT_DOUBLE_EQ(three->width, 228);
    // The origin is put together from two sources: x from the body's left edge and y from the
    // first line's baseline. Text rewritten from here starts at the height of the old first line.
    EXPECT_EQ(three->origin, (Point{72, 100}));
    EXPECT_EQ(three->box, (Rect{72, 92, 300, 132.5}));

    auto one = paragraph_in_lines({line("tek", 100, 100, 200, 12)}, {150, 98}, A4);
    ASSERT_TRUE(one);
    // A single line has no baseline step to measure, so the leading comes from the size: 1.35 x 12
    // = 16.2.
    EXPECT_DOUBLE_EQ(one->leading, 1.35 * 12);
    // One line tells little about the column's width, so it may grow to 40 pt from the page's
    // right edge: 595 - 100 - 40 = 455.
    EXPECT_DOUBLE_EQ(one->width, 595 - 100 - 40);
    EXPECT_DOUBLE_EQ(one->box.x1, 555);
    auto wide = paragraph_in_lines({line("tek", 100, 100, 580, 12)}, {150, 98}, A4);
    // The text already reaches 580, beyond the 555 that the margin would give. The width is never
    // cut below the line's own, 580 - 100 = 480.
    EXPECT_DOUBLE_EQ(wide->width, 480);
}

TEST(ParagraphInLines, LimitIsTheTopOfTheNextTextBelowThatOverlapsByEightPoints) {
    const auto paragraph = line("paragraf", 100, 100, 300);  // bottom at 102.5
    struct Case {
        const char* what;
        LineRecord below;
        double limit;
    };
    // With no text below, the limit is 8 pt above the page's bottom edge, 834. Otherwise it is the
    // lower text's top less 1.5: baseline 150 gives a top of 142 and a limit of 140.5. The last
    // two cases straddle the paragraph's bottom less one, 101.5: a top of 101 is passed over,
    // while 101.5 counts and gives 100, which is above the paragraph's own bottom.
    const Case cases[] = {
        {"text only above", line("üst", 100, 50, 300), 834},
        {"overlapping by 8", line("alt", 292, 150, 400), 140.5},
        {"overlapping by less than 8 on the right", line("alt", 292.5, 150, 400), 834},
        {"overlapping by less than 8 on the left", line("alt", 20, 150, 107.5), 834},
        {"top above the bottom less one", line("yan", 150, 109, 400), 834},
        {"top just at the bottom less one", line("yan", 150, 109.5, 400), 100},
    };
    for (const Case& c : cases) {
        auto p = paragraph_in_lines({paragraph, c.below}, {150, 98}, A4);
        ASSERT_TRUE(p) << c.what;
        EXPECT_DOUBLE_EQ(p->limit, c.limit) << c.what;
    }
}

TEST(ParagraphInLines, TheSmallestLineUnderThePointIsHit) {
    // The point lies inside both boxes, since the large line reaches from 152 to 215. Choosing by
    // list order would return "BÜYÜK" and make the small text impossible to pick.
    const std::vector<LineRecord> lines = {line("BÜYÜK", 50, 200, 500, 60), line("küçük", 100, 180, 150, 8)};
    EXPECT_EQ(paragraph_text(lines, {120, 176}), "küçük");
}

TEST(ParagraphInLines, ExtraSpaceBetweenParagraphsEndsThem) {
    // LibreOffice's body text: 14.1 pt pitch, 19.3 pt from one paragraph to the next (< 1.85 x 11).
    const std::vector<LineRecord> lines = {
        line("bir a", 68, 163.6, 527, 11), line("bir b", 68, 177.7, 527, 11), line("bir c", 68, 191.8, 300, 11),
        line("iki a", 68, 211.1, 527, 11), line("iki b", 68, 225.2, 527, 11),
    };
    auto first = paragraph_in_lines(lines, {200, 175}, A4);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "bir a bir b bir c");
    EXPECT_DOUBLE_EQ(first->limit, 211.1 - 8.8 - 1.5);
    EXPECT_EQ(paragraph_text(lines, {200, 223}), "iki a iki b");
}

TEST(ParagraphInLines, AnIndentedFirstLineBelongsToItsParagraphAndStartsIt) {
    // LaTeX: 16.9 pt indent at 10.9 pt, no extra space between paragraphs.
    const std::vector<LineRecord> lines = {
        line("önceki son", 70.9, 402.2, 300, 10.9), line("Girinti", 87.8, 415.8, 524, 10.9),
        line("gövde bir", 70.9, 429.3, 524, 10.9),  line("gövde iki", 70.9, 442.9, 400, 10.9),
        line("Sonraki", 87.8, 456.4, 524, 10.9),    line("sonraki gövde", 70.9, 470.0, 524, 10.9),
    };
    // A click on the indented line, the first body line or the last one must find the same
    // paragraph, so grouping has to work both upwards and downwards from the line that was hit.
    for (Point at : {Point{200, 413}, Point{200, 427}, Point{200, 440}})
        EXPECT_EQ(paragraph_text(lines, at), "Girinti gövde bir gövde iki") << at.y;
    auto p = paragraph_in_lines(lines, {200, 427}, A4);
    EXPECT_DOUBLE_EQ(p->origin.x, 70.9);
    EXPECT_DOUBLE_EQ(p->origin.y, 415.8);
    EXPECT_EQ(p->cursor, 8);
}

TEST(ParagraphInLines, AWordBrokenByAHyphenAtALineEndIsJoined) {
    struct Case {
        const char* first;
        const char* second;
        const char* text;
    };
    // The parts join only when a hyphen or soft hyphen directly follows a letter and the next line
    // goes on in lower case. Then both the hyphen and the joining space are left out; otherwise
    // the hyphen stays and the lines are joined with a space.
    const Case cases[] = {
        {"gönüllü öğren-", "cilerin desteğiyle", "gönüllü öğrencilerin desteğiyle"},
        {"yumuşak öğren\u00AD", "ciler", "yumuşak öğrenciler"},
        {"Iğ-", "dır ili", "Iğdır ili"},
        {"Ankara-", "İstanbul hattı", "Ankara- İstanbul hattı"},  // a capital starts a new word
        {"1990-", "2000 yılları", "1990- 2000 yılları"},
        {"sayfa -", "devam", "sayfa - devam"},  // a dash standing alone is no broken word
    };
    for (const Case& c : cases)
        EXPECT_EQ(paragraph_text({line(c.first, 72, 100, 280), line(c.second, 72, 112, 280)}, {100, 98}), c.text)
            << c.first;
    // The cursor on the second line counts the joined word's letters, not the hyphen.
    auto p = paragraph_in_lines({line("Bir öğren-", 72, 100, 280), line("cilerin", 72, 112, 280)}, {100, 110}, A4);
    ASSERT_TRUE(p);
    // "Bir öğren" is 9 code points, and no space follows because the word goes on. Counting UTF-8
    // bytes would give 11, as "ö" and "ğ" take two each.
    EXPECT_EQ(p->cursor, 9);
}

TEST(ParagraphInLines, ListItemsAreParagraphsOfTheirOwn) {
    // Both steps are 16.4 pt and the left edges agree, so only the bullet can start a new
    // paragraph. "devamı" has none and stays with the item above it.
    const std::vector<LineRecord> lines = {line("• birinci madde", 85, 313.6, 372, 11),
                                           line("• ikinci madde", 85, 330.0, 374, 11),
                                           line("devamı", 85, 346.4, 300, 11)};
    EXPECT_EQ(paragraph_text(lines, {100, 328}), "• ikinci madde devamı");
}

TEST(ParagraphInLines, SidewaysTextIsGroupedAlongItsOwnDirection) {
    // A page turned by /Rotate 90 with unturned content: lines run down and follow to the left.
    LineRecord first;
    first.text = "birinci";
    first.bbox = {680, 68, 690, 500};
    first.origin = {688, 68};
    first.size = 11;
    first.direction = 90;
    LineRecord second = first;
    second.text = "ikinci";
    second.bbox = {666, 68, 676, 300};
    second.origin = {674, 68};
    // The lines are passed in the wrong order and the second one is hit. They must be sorted along
    // x, from right to left, for the text to read correctly.
    auto p = paragraph_in_lines({second, first}, {670, 200}, {0, 0, 842, 595});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, "birinci ikinci");
    EXPECT_EQ(p->direction, 90);
    EXPECT_EQ(p->origin, (Point{688, 68}));
    EXPECT_EQ(p->bbox, (Rect{666, 68, 690, 500}));
    // The measures swap axes: leading is the step in x, 688 - 674 = 14, and width the extent in y,
    // 500 - 68 = 432.
    EXPECT_DOUBLE_EQ(p->leading, 14);
    EXPECT_DOUBLE_EQ(p->width, 432);
    EXPECT_DOUBLE_EQ(p->limit, 8);  // lines follow leftwards; 8 pt from the page's left edge
}

TEST(TextGeometry, HyphenatedWordsAndBulletsOfARealReportReadWhole) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    auto hyphenated = paragraph_at(doc, 0, {200, 264});
    ASSERT_TRUE(hyphenated);
    EXPECT_NE(hyphenated->text.find("gönüllü öğrencilerin"), std::string::npos) << hyphenated->text;
    auto bullet = paragraph_at(doc, 1, {150, 311});
    ASSERT_TRUE(bullet);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix: the bullet, one space and the item's first letter.
    EXPECT_EQ(bullet->text.rfind("• O", 0), 0u) << bullet->text;
}

TEST(TextGeometry, PageQueriesReadTheExtractedText) {
    mu::Document doc =
        test::make_document({{595, 842, "BT /F1 12 Tf 72 700 Td (Merhaba dunya) Tj 0 -14 Td (ikinci satir) Tj ET", 0}});
    // The content stream counts y from the bottom, so its 700 becomes 842 - 700 = 142 here and the
    // second line lies at 156. The point is just above the first baseline, inside that line's box.
    auto p = paragraph_at(doc, 0, {80, 138});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, "Merhaba dunya ikinci satir");
    EXPECT_NEAR(p->origin.y, 142, 0.01);
    EXPECT_NEAR(p->leading, 14, 0.01);
    EXPECT_EQ(p->direction, 0);
    EXPECT_FALSE(paragraph_at(doc, 0, {80, 400}));

    auto l = line_at(doc, 0, {80, 152});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->text, "ikinci satir");
    auto s = span_at(doc, 0, {80, 138});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "Merhaba dunya");
    EXPECT_EQ(span_color(*s), (Rgb{0, 0, 0}));

    auto words = words_in_rect(doc, 0, {60, 130, 100, 140});
    ASSERT_EQ(words.size(), 1u);  // "Merhaba" only
    EXPECT_NEAR(words[0].x0, 72, 0.01);
    EXPECT_TRUE(words_in_rect(doc, 0, {0, 0, words[0].x0, 842}).empty());  // touching is not overlapping
    EXPECT_EQ(words_overlapping(doc, 0, {0, 0, 595, 842}).size(), 4u);
}

TEST(TextGeometry, SpanColourSplitsTheChannels) {
    TextSpan s;
    s.color = 0xFF8000;
    // The colour is packed as 0xRRGGBB: FF gives 1, 80 gives 128 / 255 and 00 gives 0.
    EXPECT_EQ(span_color(s), (Rgb{1, 128 / 255.0, 0}));
}

TEST(VectorText, FourPathsUnderThePointAreOutlinedText) {
    // Draws bars 2 pt wide and 10 high, 3 pt apart, which cover y 132 to 142 on the page. The
    // probed point at x 105 touches only the second bar (103 to 105), so the bars beside it must
    // be counted too for four to be reached.
    auto page_with = [](int paths) {
        std::string content;
        for (int i = 0; i < paths; ++i)
            content += std::to_string(100 + 3 * i) + " 700 2 10 re f\n";
        return test::make_document({{595, 842, content, 0}});
    };
    for (int paths : {3, 4}) {
        auto doc = page_with(paths);
        EXPECT_EQ(vector_text_at(doc, 0, {105, 137}), paths == 4) << paths;
        EXPECT_FALSE(vector_text_at(doc, 0, {300, 400}));
    }
    // At this point neither file yields a paragraph, so a caller needs vector_text_at to tell
    // outlined text from an empty place.
    for (const char* file : {"fixtures-tr/vektor-lo-rapor-s1.pdf", "corpus/fonts/outlined-text-tr-inkscape.pdf"}) {
        auto doc = mu::Document::open_file((test::shared_dir() / file).string());
        EXPECT_FALSE(paragraph_at(doc, 0, {200, 175})) << file;
    }
    struct Probe {
        const char* file;
        Point at;
        bool outlines;
    };
    const Probe probes[] = {
        {"fixtures-tr/vektor-lo-rapor-s1.pdf", {200, 175}, true},          // a body line
        {"fixtures-tr/vektor-lo-rapor-s1.pdf", {20, 400}, false},          // the margin
        {"corpus/fonts/outlined-text-tr-inkscape.pdf", {60, 20}, true},    // "X-ray kaynağı"
        {"corpus/fonts/outlined-text-tr-inkscape.pdf", {10, 420}, false},  // an empty corner
    };
    for (const Probe& p : probes) {
        auto doc = mu::Document::open_file((test::shared_dir() / p.file).string());
        EXPECT_EQ(vector_text_at(doc, 0, p.at), p.outlines) << p.file << " " << p.at.x;
    }
}

TEST(PlaceRect, GrowsFromTheCornerAndStaysOnThePage) {
    struct Case {
        Point p1, p2;
        double w, h;
        Rect expected;
    };
    // The given size is a minimum. A click at x 585 grows to 725 and is moved left as a whole to
    // end at 595. The third case gives its corners in reverse and is larger than 14 x 14, so the
    // drag is kept. The fourth is enlarged first and then moved onto the page. The last is wider
    // than the page and is cut to its full width.
    const Case cases[] = {
        {{585, 300}, {585, 300}, 140, 22, {455, 300, 595, 322}},
        {{585, 835}, {585, 835}, 140, 22, {455, 820, 595, 842}},
        {{300, 200}, {100, 100}, 14, 14, {100, 100, 300, 200}},
        {{-20, -5}, {-10, -1}, 14, 14, {0, 0, 14, 14}},
        {{10, 10}, {900, 20}, 8, 8, {0, 10, 595, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_rect(A4, c.p1, c.p2, c.w, c.h), c.expected) << c.p1.x << "," << c.p1.y;
    try {
        place_rect(Rect{0, 0, 3, 100}, {1, 1}, {2, 2}, 8, 8);
        // FAIL() returns from the test and does not throw a Failure, so the handler below sees
        // only the error from place_rect.
        FAIL() << "a page narrower than 4 pt holds no area";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "İşaretlenen alan sayfaya sığmıyor.");
    }
}

}  // namespace
}  // namespace velumo::engine
