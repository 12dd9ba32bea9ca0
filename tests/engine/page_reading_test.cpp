/*
 * Checks the steps that turn a page's glyphs into readable text: recognising list markers,
 * ordering blocks, building lines, grouping them into paragraphs and splitting paragraphs into
 * runs of one look. Most tests feed hand-made boxes or line records straight into one step, so a
 * failure points at that step. The last test goes through a real PDF page, from extracted letters
 * to lines. Box coordinates grow downwards, whereas the page content written for that last test
 * uses PDF coordinates, which grow upwards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/glyph_letters.h"
#include "engine/text/list_markers.h"
#include "engine/text/page_lines.h"
#include "engine/text/page_paragraphs.h"
#include "engine/text/reading_order.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

TEST(ListMarkers, BulletsAndItemNumbersStartItemsOtherTextDoesNot) {
    const struct {
        const char* text;
        // When this is false the remaining columns are placeholders, as the loop moves on without
        // reading them.
        bool item;
        ListKind kind;
        // Letters count from a = 1, so "c)" gives 3; bullets carry 0.
        int number;
        // The marker's pattern with %1 in place of the number or letter: "(3)" gives "(%1)". It is
        // empty for bullets.
        const char* format;
        // Set for the dash and the asterisk, characters that ordinary text can also begin with.
        bool weak;
    } cases[] = {
        {"• Okuma salonu", true, ListKind::bullet, 0, "", false},
        {"\uF0B7 Symbol yazı tipinin madde imi", true, ListKind::bullet, 0, "", false},
        {"\u25AA\u00A0kare", true, ListKind::bullet, 0, "", false},
        {"– tire ile", true, ListKind::bullet, 0, "", true},
        {"* yıldız", true, ListKind::bullet, 0, "", true},
        {"1. Birinci", true, ListKind::decimal, 1, "%1.", false},
        {"12) On ikinci", true, ListKind::decimal, 12, "%1)", false},
        {"(3) Üçüncü", true, ListKind::decimal, 3, "(%1)", false},
        {"[14] J. Ha ve diğerleri", true, ListKind::decimal, 14, "[%1]", false},
        {"c) üçüncü harf", true, ListKind::lower_letter, 3, "%1)", false},
        {"b. ikinci harf", true, ListKind::lower_letter, 2, "%1.", false},
        {"B) büyük harf", true, ListKind::upper_letter, 2, "%1)", false},
        {"A. Yılmaz geldi", false, ListKind::bullet, 0, "", false},  // a name
        {"3.640 kitap", false, ListKind::bullet, 0, "", false},      // a count
        {"2024 yılında", false, ListKind::bullet, 0, "", false},
        {"1.", false, ListKind::bullet, 0, "", false},  // nothing after it
        {"-tire bitişik", false, ListKind::bullet, 0, "", false},
        {"[a] köşeli harf", false, ListKind::bullet, 0, "", false},
        {"Düz metin", false, ListKind::bullet, 0, "", false},
    };
    for (const auto& c : cases) {
        const auto marker = list_marker(c.text);
        // This has to stop the test on a mismatch, because the lines below dereference the marker.
        ASSERT_EQ(marker.has_value(), c.item) << c.text;
        if (!marker)
            continue;
        EXPECT_EQ(marker->kind, c.kind) << c.text;
        EXPECT_EQ(marker->number, c.number) << c.text;
        EXPECT_EQ(marker->format, c.format) << c.text;
        EXPECT_EQ(marker->weak, c.weak) << c.text;
    }
    // The marker's length takes in the blanks after it; Symbol's private bullet reads as a real one.
    const auto symbol = list_marker("\uF0B7  madde");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->bullet, U'\u2022');
    // The length is in bytes, not characters: U+F0B7 takes three in UTF-8 and the two blanks bring
    // it to 5, which leaves exactly the item's text.
    EXPECT_EQ(std::string("\uF0B7  madde").substr(symbol->length), "madde");
    EXPECT_EQ(with_real_bullets("\uF0B7 a \uF0A7 b"), "\u2022 a \u25AA b");
}

TEST(ReadingOrder, ColumnsAreReadDownThenAcrossWithSpanningBlocksInPlace) {
    // Two columns 72-290 and 310-530; "full" blocks span both.
    const Rect title{72, 50, 530, 70}, wide_figure{72, 300, 530, 380};
    // The paragraph gaps differ on purpose: 180 to 186 on the left and 190 to 196 on the right, so
    // no horizontal band is empty across both columns. The gutter between them is 290 to 310.
    const Rect left_1{72, 100, 290, 180}, left_2{72, 186, 290, 280}, right_1{310, 100, 530, 190},
        right_2{310, 196, 530, 280};
    const struct {
        const char* what;
        std::vector<Rect> boxes;
        // Positions in boxes, listed in the order they should be read. In the first case the title
        // is box 2, so 2 leads, then the left column as 3, 1 and the right one as 0, 4.
        std::vector<std::size_t> order;
    } cases[] = {
        {"two columns under a title", {right_1, left_2, title, left_1, right_2}, {2, 3, 1, 0, 4}},
        // The paragraph gaps of the columns line up at y 183-193 nowhere; at 180-186 and 190-196
        // each column has one of its own: no cut across.
        {"a figure across both columns between two stretches of them",
         {left_1, right_1, wide_figure, {72, 390, 290, 450}, {310, 390, 530, 450}},
         {0, 1, 2, 3, 4}},
        {"gaps of the two columns at the same height",
         {{72, 100, 290, 180}, {72, 190, 290, 280}, {310, 100, 530, 180}, {310, 190, 530, 280}},
         {0, 1, 2, 3}},
        // Balanced columns end; a narrow heading under the left one starts what follows them.
        {"a heading under columns that end level",
         {left_1, left_2, right_1, right_2, {72, 300, 200, 315}, {90, 325, 430, 340}},
         {0, 1, 2, 3, 4, 5}},
        // The left column runs on well below the right one: its lower part is still before it.
        {"a column that runs on below a shorter one", {left_1, left_2, right_1, {72, 290, 290, 400}}, {0, 1, 3, 2}},
        // A signature to the right above a note to the left, under a full-width paragraph.
        {"a right-aligned line above a left one",
         {{72, 100, 530, 150}, {440, 160, 530, 172}, {72, 190, 350, 200}},
         {0, 1, 2}},
        {"a row of side-by-side pictures",
         {{300, 100, 400, 200}, {72, 100, 180, 200}, {420, 100, 530, 200}},
         {1, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reading_order(c.boxes, 12), c.order) << c.what;
}

// A line of one span: `width` points wide, its baseline at `baseline`.
LineRecord line(const std::string& text, double x0, double baseline, double width, double size = 10, int flags = 0) {
    TextSpan span;
    span.text = text;
    // The box reaches 0.8 of the size above the baseline and 0.25 below it. At size 10 and
    // baseline 100 that is 92 to 102.5, so lines set 12 points apart leave a gap of 1.5 between
    // their boxes.
    span.bbox = {x0, baseline - 0.8 * size, x0 + width, baseline + 0.25 * size};
    span.origin = {x0, baseline};
    span.size = size;
    span.flags = flags;
    // The engine's own function builds the record, so its derived fields agree with the span as
    // they would for a line read from a page.
    return _line_from_spans({span});
}

std::vector<std::string> texts(const std::vector<PageParagraph>& paragraphs) {
    std::vector<std::string> out;
    for (const PageParagraph& p : paragraphs)
        out.push_back(p.text);
    return out;
}

TEST(PageParagraphs, LinesGroupAsTheDocumentSetsItsParagraphs) {
    using Texts = std::vector<std::string>;
    const struct {
        const char* what;
        // The left edge and width together decide the cases. A line at 72 that is 458 wide ends at
        // 530, and so does an indented one at 92 that is 438 wide, so both count as full. In the
        // extra-space case the step from 112 to 130 is 18 points where the others are 12. The
        // title's lines share a centre: 120 + 150 and 240 + 30 both give 270.
        std::vector<LineRecord> lines;
        // One string per expected paragraph, with its lines joined by a blank. A line-end hyphen
        // disappears before a lower-case letter, as in kütüp- and hanede, but stays before a
        // capital or a digit, as in E- Kitap and 2024- 2025.
        Texts paragraphs;
    } cases[] = {
        {"indented first lines start paragraphs and stay with them",
         {line("Birinci paragraf girintili", 92, 100, 438), line("devam ediyor burada", 72, 112, 458),
          line("ve bitti.", 72, 124, 60), line("İkinci paragraf yine", 92, 136, 438), line("sürüyor.", 72, 148, 50)},
         {"Birinci paragraf girintili devam ediyor burada ve bitti.", "İkinci paragraf yine sürüyor."}},
        {"a short last line ends a paragraph set without indent or space",
         {line("Uzun bir satır sağ kenara kadar", 72, 100, 458), line("kısa son.", 72, 112, 60),
          line("Yeni paragraf burada başlar", 72, 124, 458), line("ve biter.", 72, 136, 60)},
         {"Uzun bir satır sağ kenara kadar kısa son.", "Yeni paragraf burada başlar ve biter."}},
        {"extra space between paragraphs",
         {line("Bir", 72, 100, 458), line("iki", 72, 112, 458), line("üç", 72, 130, 458), line("dört", 72, 142, 458)},
         {"Bir iki", "üç dört"}},
        {"words broken at line ends are made whole; other dashes stay",
         {line("kütüp-", 72, 100, 458), line("hanede ve mekân\u2010", 72, 112, 458), line("larda E-", 72, 124, 458),
          line("Kitap ile 2024-", 72, 136, 458), line("2025 yıl\u00AD", 72, 148, 458), line("larında.", 72, 160, 40)},
         {"kütüphanede ve mekânlarda E- Kitap ile 2024- 2025 yıllarında."}},
        {"list items keep their hanging lines",
         {line("• Birinci madde uzun", 85, 100, 440), line("sürüyor", 97, 112, 300),
          line("• İkinci madde", 85, 124, 200), line("Sonra gövde metni.", 72, 140, 200)},
         {"• Birinci madde uzun sürüyor", "• İkinci madde", "Sonra gövde metni."}},
        {"the lines of a centred title go together",
         {line("Çamlıköy Halk Kütüphanesi 2024 Yılı", 120, 100, 300, 16), line("Raporu", 240, 118, 60, 16)},
         {"Çamlıköy Halk Kütüphanesi 2024 Yılı Raporu"}},
        {"a bold heading is a paragraph of its own",
         {line("1. Giriş", 72, 100, 60, 10, SPAN_BOLD), line("Metin başlar", 72, 112, 458),
          line("ve sürer.", 72, 124, 60)},
         {"1. Giriş", "Metin başlar ve sürer."}},
        {"two columns side by side",
         {line("sol bir", 72, 100, 218), line("sağ bir", 310, 100, 218), line("sol iki", 72, 112, 218),
          line("sağ iki", 310, 112, 218)},
         {"sol bir sol iki", "sağ bir sağ iki"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(page_paragraphs(c.lines)), c.paragraphs) << c.what;
}

TEST(PageParagraphs, ProgramCodeKeepsItsLinesAndIndents) {
    // Fixed-width text: 6 points a character.
    const std::vector<LineRecord> lines = {
        line("for (i = 0; i < n; ++i) {", 72, 100, 150, 10, SPAN_MONOSPACED),
        line("toplam += i;", 96, 110, 72, 10, SPAN_MONOSPACED),
        line("}", 72, 120, 6, 10, SPAN_MONOSPACED),
        line("Sonra düz metin.", 72, 136, 100),
    };
    const auto paragraphs = page_paragraphs(lines);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_TRUE(paragraphs[0].verbatim);
    // The offset becomes four blanks and the line breaks are kept, where ordinary paragraphs would
    // join their lines with a blank.
    EXPECT_EQ(paragraphs[0].text, "for (i = 0; i < n; ++i) {\n    toplam += i;\n}");
    EXPECT_FALSE(paragraphs[1].verbatim);
}

TEST(PageParagraphs, RunsKeepTheLookOfTheirCharacters) {
    LineRecord mixed = line("Normal ", 72, 100, 40);
    // The spans below start as copies, so what is not overwritten, such as the baseline, stays the
    // same as in the first. Their boxes are set to abut at 112, 140 and 144, leaving no gap that
    // could be taken for a missing blank.
    TextSpan bold = mixed.spans[0];
    bold.text = "kalın";
    bold.flags = SPAN_BOLD;
    bold.bbox.x0 = 112;
    bold.bbox.x1 = 140;
    TextSpan mark = bold;
    mark.text = "2";
    mark.flags = 0;
    mark.size = 6;
    // With y growing downwards, 96 lies 4 points above the baseline at 100. The smaller size and
    // the higher origin together mark the character as raised.
    mark.origin.y = 96;  // raised
    mark.bbox = {140, 90, 144, 98};
    TextSpan red = mixed.spans[0];
    red.text = " kırmızı";
    red.color = 0xC00000;
    red.bbox.x0 = 144;
    red.bbox.x1 = 190;
    // The record is rebuilt from the four spans, so its derived fields cover the whole line and
    // not just the first span.
    mixed = _line_from_spans({mixed.spans[0], bold, mark, red});
    const auto runs = paragraph_runs({&mixed});
    // Bold, raised and red each differ from their neighbours, so no two adjacent spans may merge
    // into one run.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Normal ");
    EXPECT_EQ(runs[1].text, "kalın");
    // Masking tests the bold bit alone, so other flags may be set without failing the check.
    EXPECT_EQ(runs[1].flags & SPAN_BOLD, SPAN_BOLD);
    EXPECT_EQ(runs[2].text, "2");
    EXPECT_EQ(runs[2].rise, 1);
    EXPECT_EQ(runs[3].text, " kırmızı");
    EXPECT_EQ(runs[3].color, 0xC00000u);
}

std::vector<std::string> line_texts(const mu::Document& doc) {
    // The page handle and the extracted text stay in scope while the lines are built, because the
    // calls below receive raw pointers from them. The line texts are copied out before both are
    // released.
    auto page = doc.load_page(0);
    const auto text = extract_text_with_letters(page.get(), FZ_STEXT_PRESERVE_WHITESPACE);
    std::vector<std::string> out;
    for (const LineRecord& l : page_lines(text.get()))
        out.push_back(l.text);
    return out;
}

TEST(PageLines, GuttersSplitLinesAndMarksJoinTheirs) {
    // Two columns 10 points apart (closer than the 14 of the visual line rule), five rows; a bullet
    // set apart from its item; a raised "2" after "km".
    std::string content;
    for (int row = 0; row < 5; ++row) {
        // PDF y coordinates grow upwards, so subtracting 12 per row moves down the page, from 700
        // to 652.
        const std::string y = std::to_string(700 - 12 * row);
        content += "BT /F1 10 Tf 72 " + y + " Td (sol sutun satiri " + std::to_string(row) + ") Tj ET ";
        content += "BT /F1 10 Tf 152 " + y + " Td (sag sutun satiri " + std::to_string(row) + ") Tj ET ";
    }
    // The doubled backslash leaves an octal escape for the PDF string itself, and that code is the
    // bullet character the check below expects as U+2022. It starts 18 points to the left of its
    // item.
    content += "BT /F1 10 Tf 72 600 Td (\\225) Tj ET BT /F1 10 Tf 90 600 Td (Madde metni) Tj ET ";
    // The small 2 sits 4 points above the baseline, between the end of km and the blank that opens
    // the next piece, so three separate text objects have to become one line.
    content +=
        "BT /F1 10 Tf 72 580 Td (Alan 12 km) Tj ET BT /F1 6 Tf 122.2 584 Td (2) Tj ET "
        "BT /F1 10 Tf 125.8 580 Td ( dir.) Tj ET";
    // A left column line is 72.3 points wide at 10 points: it ends 8 points before the right one.
    const auto lines = line_texts(test::make_document({{595, 842, content}}));
    for (int row = 0; row < 5; ++row) {
        // The search wants an exact match, so a line in which both columns had run together would
        // satisfy neither check.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "sol sutun satiri " + std::to_string(row)), lines.end()) << row;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "sag sutun satiri " + std::to_string(row)), lines.end()) << row;
    }
    // A single blank is expected between the bullet and its item, however wide the gap on the
    // page.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\u2022 Madde metni"), lines.end());
    // No blank may appear before the raised 2; the one after it comes from the text itself.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Alan 12 km2 dir."), lines.end());
}

}  // namespace
}  // namespace velumo::engine
