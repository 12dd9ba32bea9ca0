/*
 * Checks the way from plain text to PDF content: wrapping and box layout, number formatting, font
 * embedding, and the operators that draw the lines. Layout functions are compared with the font's
 * own measurements instead of fixed numbers, so the values follow the font file. Written pages are
 * read back through text extraction, or as raw content streams where the syntax itself matters.
 * The last test changes the process-wide locale and has to restore it before any assertion can end
 * the test.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "engine/fonts/text_layout.h"
#include "engine/fonts/text_writer.h"
#include "engine/rewrite/stamping.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_extraction.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Holds the dotted and dotless i in both cases and letters with breve, cedilla and diaeresis.
// Several of them are missing from Latin-1, so a one-byte encoding would not bring the text back
// unchanged.
const std::string TURKISH = "Işık ğüşiöç İĞÜŞÖÇ ıi";

// The page's visible spans, with the written text's own geometry.
std::vector<TextSpan> visible_spans(pdf_page* page) {
    auto spans = _text_spans(page);
    // A span made only of blanks has no character other than a space, so the search finds nothing
    // and the span is dropped. The tests can then count on one span per written line.
    std::erase_if(spans, [](const TextSpan& s) { return s.text.find_first_not_of(' ') == std::string::npos; });
    return spans;
}

// All content streams of the page, concatenated.
std::string page_content(pdf_page* page) {
    std::string all;
    // A page's Contents is either one stream or an array of streams, and appending text can turn
    // the first into the second. A single stream is treated as an array of one.
    const int n = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* c = pdf_dict_get(ctx, page->obj, PDF_NAME(Contents));
        return pdf_is_array(ctx, c) ? pdf_array_len(ctx, c) : 1;
    });
    for (int i = 0; i < n; ++i) {
        auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* c = pdf_dict_get(ctx, page->obj, PDF_NAME(Contents));
            return pdf_load_stream(ctx, pdf_is_array(ctx, c) ? pdf_array_get(ctx, c, i) : c);
        }));
        unsigned char* data = nullptr;
        // The storage call hands out a pointer into the buffer without copying. The bytes must be
        // appended before the holder releases the buffer at the end of this pass.
        std::size_t size =
            mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
        all.append(reinterpret_cast<const char*>(data), size);
    }
    return all;
}

bool has_decimal_comma(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Starts at 1 and stops before the last character, so both neighbours exist. Writing i + 1 <
    // size instead of i < size - 1 avoids the unsigned wrap-around on an empty text. "0,5"
    // matches, "a,b" does not.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1]))
            return true;
    return false;
}

int type0_fonts(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    const int objects = mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, d); });
    int count = 0;
    // Goes through the whole cross-reference table, so a font counts even if no page uses it; that
    // is how a needless second copy shows up. Object 0 is skipped because it heads the list of
    // free entries.
    for (int i = 1; i < objects; ++i)
        count += mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* o = pdf_load_object(ctx, d, i);
            int type0 = pdf_name_eq(ctx, pdf_dict_get(ctx, o, PDF_NAME(Subtype)), PDF_NAME(Type0));
            // pdf_load_object returns a reference of its own that must be dropped here, after the
            // last read of the object.
            pdf_drop_obj(ctx, o);
            return type0;
        });
    return count;
}

TEST(WrapLines, BreaksAtLineEndsAndFillsGreedily) {
    const ProgramFont font = ProgramFont::load();
    // Measured with the font so that the two width cases sit exactly on the border: a line as wide
    // as the column fits, and 0.01 pt less pushes "iki" to the next line.
    const double fits = font.advance("bir iki", 10);
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    // Runs of blanks and tabs shrink to one space, and a carriage return with a line feed counts
    // as one break, not two. Empty and blank lines stay as empty strings, because the caller needs
    // them to keep their vertical step.
    const Case cases[] = {
        {"bir  iki\t üç", 500, {"bir iki üç"}},
        {"a\r\nb\rc\nd", 500, {"a", "b", "c", "d"}},
        {"a\n\n  \nb", 500, {"a", "", "", "b"}},
        {"bir iki üç", fits, {"bir iki", "üç"}},
        {"bir iki üç", fits - 0.01, {"bir", "iki üç"}},
        {"a çokçokçokuzunbirkelime b", 30, {"a", "çokçokçokuzunbirkelime", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap_lines(font, c.text, 10, c.width), c.lines) << c.text;
    // Confirms that the word really is wider than the 30 pt column. If the font made it narrower,
    // the last case above would pass without testing anything.
    EXPECT_GT(font.advance("çokçokçokuzunbirkelime", 10), 30);
}

TEST(FillBox, PlacesLinesFromTheTopAndReportsTheHeightLeft) {
    const ProgramFont font = ProgramFont::load();
    const double line_height = (font.ascender() - font.descender()) * 10;
    const Rect box{100, 200, 160, 260};
    auto layout = fill_box(font, box, "bir iki\n\nüç", 10, Align::left);
    ASSERT_EQ(layout.lines.size(), 2u);  // the blank line takes its place but holds nothing
    EXPECT_EQ(layout.lines[0].text, "bir iki");
    EXPECT_EQ(layout.lines[0].origin, (Point{100, 200 + font.ascender() * 10}));
    // The second placed line is two steps down, as the blank line between them takes one. The
    // height left counts all three: 60 - 3 x the line height.
    EXPECT_DOUBLE_EQ(layout.lines[1].origin.y, 200 + font.ascender() * 10 + 2 * line_height);
    EXPECT_DOUBLE_EQ(layout.height_left, 60 - 3 * line_height);

    auto centred = fill_box(font, box, "üç", 10, Align::centre);
    // The free width, 60 less the text's advance, is halved and added to the box's left edge.
    EXPECT_DOUBLE_EQ(centred.lines[0].origin.x, 100 + (60 - font.advance("üç", 10)) / 2);

    // A word wider than the box is cut between characters; a box too low reports it.
    auto cut = fill_box(font, {0, 0, 30, 10}, "çokçokçokuzun", 10, Align::left);
    EXPECT_GT(cut.lines.size(), 1u);
    for (const PlacedLine& l : cut.lines)
        EXPECT_LE(font.advance(l.text, 10), 30);
    EXPECT_LT(cut.height_left, 0);
}

TEST(TextWriter, NumbersAreWrittenAsPdfSyntax) {
    struct Case {
        double value;
        const char* text;
    };
    // Values are rounded to four decimals and trailing zeros removed, so 2.00004 becomes "2" and
    // 123.45678 becomes "123.4568". PDF has no exponent form: 1e15 is written out in full and 1e-7
    // becomes "0". Negative zero loses its sign.
    const Case cases[] = {{0, "0"},
                          {-0.0, "0"},
                          {0.5, "0.5"},
                          {-12.25, "-12.25"},
                          {1e-7, "0"},
                          {842, "842"},
                          {1e15, "1000000000000000"},
                          {0.333333, "0.3333"},
                          {2.00004, "2"},
                          {123.45678, "123.4568"}};
    for (const Case& c : cases)
        EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
}

TEST(TextWriter, TextLandsWhereItWasPutOnTurnedAndCroppedPages) {
    struct Case {
        int rotate;
        bool cropped;
    };
    const ProgramFont font = ProgramFont::load();
    // The positions are given as the reader sees the page, after rotation and cropping, so the
    // same expected values hold for these five cases.
    for (Case c : {Case{0, false}, Case{90, false}, Case{180, false}, Case{270, false}, Case{90, true}}) {
        mu::Document doc = test::make_document({{595, 842, "", c.rotate}});
        auto page = doc.load_page(0);
        if (c.cropped)
            mu::call([&](fz_context* ctx) noexcept {
                // The crop moves the visible corner away from the page's full area. Text placed by
                // the uncropped box would be read back somewhere else than (72, 100).
                pdf_dict_put_rect(ctx, page.get()->obj, PDF_NAME(CropBox), fz_make_rect(30, 40, 500, 700));
            });
        write_lines_on_page(page.get(), font, {{TURKISH, {72, 100}}}, {14, {0.2, 0.4, 0.6}});
        // Sideways too: a line turned a quarter about its own start.
        write_lines_on_page(page.get(), font, {{"yan", {300, 200}}}, {10, {0, 0, 0}},
                            Affine::rotation_about({300, 200}, 90));
        auto spans = visible_spans(page.get());
        ASSERT_EQ(spans.size(), 2u) << c.rotate;
        EXPECT_EQ(spans[0].text, TURKISH);
        EXPECT_NEAR(spans[0].origin.x, 72, 0.01) << c.rotate;
        EXPECT_NEAR(spans[0].origin.y, 100, 0.01) << c.rotate;
        EXPECT_NEAR(spans[0].size, 14, 0.01);
        EXPECT_EQ(spans[0].direction, 0) << c.rotate;
        // The channels 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, which is 0x336699 in
        // hexadecimal.
        EXPECT_EQ(spans[0].color, 0x336699u);
        EXPECT_EQ(spans[1].direction, 90) << c.rotate;
        EXPECT_NEAR(spans[1].origin.x, 300, 0.01);
        EXPECT_NEAR(spans[1].origin.y, 200, 0.01);
    }
}

TEST(TextWriter, TheFontIsEmbeddedOnceAndNeverTakesAnotherFontsName) {
    mu::Document doc = test::make_document({{595, 842, "", 0}, {595, 842, "", 0}, {595, 842, "", 0}});
    const ProgramFont font = ProgramFont::load();
    {
        auto page = doc.load_page(0);
        // Two writes to the same page within one session must share the font that the first one
        // embedded.
        write_lines_on_page(page.get(), font, {{"bir", {72, 100}}}, {12, {0, 0, 0}});
        write_lines_on_page(page.get(), font, {{"iki", {72, 120}}}, {12, {0, 0, 0}});
    }
    // A fresh copy of the document no longer has MuPDF's in-memory font table.
    mu::Document reopened = mu::Document::open_bytes(test::bytes_of(doc));
    auto second = reopened.load_page(1);
    // After reopening, the writer has to recognise the font from the file's own objects. If it
    // relied on memory alone, a second Type0 font would appear in the count.
    write_lines_on_page(second.get(), font, {{"üç", {72, 100}}}, {12, {0, 0, 0}});
    EXPECT_EQ(type0_fonts(reopened), 1);

    // The third page calls Helvetica "notosans": that name stays Helvetica's.
    auto third = reopened.load_page(2);
    pdf_obj* helvetica = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* fonts = pdf_dict_getp(ctx, third.get()->obj, "Resources/Font");
        pdf_obj* f1 = pdf_dict_gets(ctx, fonts, "F1");
        // Puts another font under the name that the writer would choose, as a document from
        // elsewhere might. Overwriting the entry would redraw existing text of that page with the
        // wrong font.
        pdf_dict_puts(ctx, fonts, "notosans", f1);
        return f1;
    });
    // With the plain name taken, a number is added. The write that follows must find this entry
    // and use "notosans1" again instead of adding one more name.
    EXPECT_EQ(register_font_on_page(third.get(), embed_program_font(reopened.pdf(), font).get()), "notosans1");
    write_lines_on_page(third.get(), font, {{"dört", {72, 100}}}, {12, {0, 0, 0}});
    EXPECT_NE(page_content(third.get()).find("/notosans1 12 Tf"), std::string::npos);
    // Compares the object itself with the one stored earlier, which shows that the entry was
    // neither replaced nor renamed.
    EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept {
                  return pdf_dict_getp(ctx, third.get()->obj, "Resources/Font/notosans");
              }),
              helvetica);
    EXPECT_EQ(visible_spans(third.get()).at(0).text, "dört");
    EXPECT_EQ(type0_fonts(reopened), 1);
}

TEST(TextWriter, AFormXObjectCarriesTheTextWithItsOwnResources) {
    // The recipe for appearance streams: the box laid out in its own space, y flipped into the
    // XObject's /BBox [0 0 w h], the font under a name in the XObject's own resources.
    mu::Document doc = test::blank_document(1);
    const ProgramFont font = ProgramFont::load();
    const Rect box{0, 0, 200, 60};
    const auto layout = fill_box(font, box, TURKISH, 12, Align::left);
    // The name "F0" in the operators must be the one under which the font is stored in the
    // resources below. The flip turns the layout's downward y into 60 - y, measured from the
    // bottom of the 60 pt box.
    const std::string ops = text_operators(font, "F0", layout.lines, {12, {0, 0, 0}}, Affine::flip_y(60));
    pdf_document* d = doc.pdf();
    auto font_object = embed_program_font(d, font);
    auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(ops.data()), ops.size());
    }));
    auto page = doc.load_page(0);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* res = pdf_new_dict(ctx, d, 1);
        pdf_dict_putp(ctx, res, "Font/F0", font_object.get());
        pdf_obj* xobject = pdf_new_xobject(ctx, d, fz_make_rect(0, 0, 200, 60), fz_identity, res, buffer.get());
        // This variant hands the XObject's reference over to the dictionary, so it is not dropped
        // again. The resource dictionary was only lent to pdf_new_xobject, and its reference is
        // released on the next line.
        pdf_dict_putp_drop(ctx, page.get()->obj, "Resources/XObject/X0", xobject);
        pdf_drop_obj(ctx, res);
    });
    // Its box's top-left corner at page point (100, 50): user space (100, 842 - 50 - 60).
    append_page_content(page.get(), "q 1 0 0 1 100 732 cm /X0 Do Q\n");
    auto spans = visible_spans(page.get());
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, TURKISH);
    EXPECT_NEAR(spans[0].origin.x, 100, 0.01);
    // The first baseline lies one ascender below the box's top, which the matrix above placed at y
    // 50.
    EXPECT_NEAR(spans[0].origin.y, 50 + font.ascender() * 12, 0.01);
}

TEST(TextWriter, GeneratedContentHasNoDecimalCommasUnderATurkishLocale) {
    // setlocale returns null and changes nothing when the locale is missing, so leaving the test
    // at this point needs no clean-up.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"), nullptr) << "tr_TR.UTF-8 is not installed";
    // Only a locale with decimal commas reads "1,5" as 1.5; otherwise parsing stops at the comma
    // and gives 1. Without this probe the test could pass although the locale had no effect.
    const bool comma = std::strtod("1,5", nullptr) == 1.5;
    mu::Document doc = test::make_document({{595.5, 842.25, "BT /F1 11 Tf 72 700 Td (Eski metin) Tj ET", 90}});
    auto page = doc.load_page(0);
    // Position, size, colour, width, leading and limit are fractional on purpose: whole numbers
    // would be printed without a separator and could not reveal a comma.
    const RewriteResult result = replace_paragraph(doc, 0, {70, 130, 200, 146}, {72.5, 100.25}, TURKISH, 10.5,
                                                   {0.25, 0.5, 0.75}, 200.5, 12.75, 300.5);
    // The stamps: a turned watermark and header and footer lines on a turned page of fractional size.
    apply_watermark(doc, TURKISH, 54, 35);
    apply_header_footer(doc, "{n} / {toplam}", "Alt {n}", 11, 1);
    // Copied out while the locale is still switched; the page is loaded anew so that the stamps
    // are included.
    const std::string content = page_content(doc.load_page(0).get());
    // Restored before the next assertion, because a fatal one returns at once and would leave the
    // Turkish locale set for the tests that run afterwards.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(comma) << "the locale did not switch to decimal commas";
    EXPECT_EQ(result, RewriteResult::ok);
    EXPECT_FALSE(has_decimal_comma(content)) << content;
    // The searches from here on prove that the paragraph and the stamps were really written with
    // decimal points. Without them, content that lacked these parts would also pass the comma
    // check.
    EXPECT_NE(content.find("10.5 Tf"), std::string::npos);
    EXPECT_NE(content.find("0.25 0.5 0.75 rg"), std::string::npos);
    EXPECT_NE(content.find("/velumo_opacity gs"), std::string::npos);  // the watermark, laid on at 30 %
    // This fill and the next differ from the paragraph's colour and are not in the source page, so
    // they must come from the stamps.
    EXPECT_NE(content.find("0.1 0.1 0.1 rg"), std::string::npos);
    EXPECT_NE(content.find("0.15 0.17 0.2 rg"), std::string::npos);
}

}  // namespace
}  // namespace velumo::engine
