// What the paragraph record reads of a paragraph's look, and what rewriting keeps of it, on small
// pages made here.

#include <gtest/gtest.h>

#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"
#include "engine/fonts/writing_font.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_geometry.h"
#include "mupdf/system_fonts.h"
#include "support/failure_of.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// A one-page document whose /F2 is Helvetica-Bold beside the /F1 Helvetica of make_document.
mu::Document with_bold_font(const std::string& content) {
    mu::Document doc = test::make_document({{595, 842, content, 0}});
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        int size = 0;
        const unsigned char* data = fz_lookup_base14_font(ctx, "Helvetica-Bold", &size);
        fz_font* bold = fz_new_font_from_memory(ctx, "Helvetica-Bold", data, size, 0, 0);
        pdf_obj* font = pdf_add_simple_font(ctx, d, bold, PDF_SIMPLE_ENCODING_LATIN);
        pdf_obj* fonts = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, d, 0), "Resources/Font");
        pdf_dict_puts_drop(ctx, fonts, "F2", font);
        fz_drop_font(ctx, bold);
    });
    return doc;
}

TEST(ParagraphLook, TheRecordKnowsFontsRunsWordsAndAlignment) {
    mu::Document doc = with_bold_font(
        "BT /F1 11 Tf 72 700 Td (Bir ) Tj /F2 11 Tf (kalin) Tj /F1 11 Tf ( kelime burada ve) Tj ET "
        "BT /F1 11 Tf 72 686 Td (sonraki satirda biter.) Tj ET");
    const auto p = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->fonts.size(), 2u);
    EXPECT_EQ(p->fonts[0].name, "Helvetica");
    EXPECT_EQ(p->fonts[1].name, "Helvetica-Bold");
    EXPECT_TRUE(p->fonts[1].bold);
    EXPECT_GT(p->fonts[0].xref, 0);
    EXPECT_NE(p->fonts[0].xref, p->fonts[1].xref);
    ASSERT_EQ(p->runs.size(), 3u);
    EXPECT_EQ(p->runs[1].text, "kalin");
    EXPECT_EQ(p->runs[1].font, 1);
    ASSERT_EQ(p->words.size(), 8u);
    EXPECT_EQ(p->words[3].text, "burada");
    EXPECT_TRUE(p->words[4].ends_line);
    EXPECT_EQ(p->words[5].line, 1);
    EXPECT_EQ(p->alignment, Alignment::left);
    EXPECT_NEAR(p->words[1].x, (0.667 + 0.222 + 0.333 + 0.278) * 11, 0.05);  // "Bir " in Helvetica
}

TEST(ParagraphLook, AnUnchangedBoldWordStaysBoldAndNewWordsTakeTheStyleBeforeThem) {
    mu::Document doc =
        with_bold_font("BT /F1 11 Tf 72 700 Td (Bir ) Tj /F2 11 Tf (kalin) Tj /F1 11 Tf ( kelime burada.) Tj ET");
    const auto p = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(p);
    const RewriteReport report = rewrite_paragraph(doc, 0, *p, "Yeni bir kalin kelime burada, ve sonra daha.");
    EXPECT_EQ(report.result, RewriteResult::ok);
    // Every word the document's fonts can draw stays in them: nothing was embedded.
    EXPECT_EQ(report.fonts, (std::vector<std::string>{"Helvetica (belgenin kendi yazı tipi)",
                                                      "Helvetica-Bold (belgenin kendi yazı tipi)"}));
    const auto after = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, "Yeni bir kalin kelime burada, ve sonra daha.");
    for (const ParagraphWord& w : after->words) {
        const ParagraphFont& font = after->fonts[static_cast<std::size_t>(after->runs[w.runs.front()].font)];
        EXPECT_EQ(font.bold, w.text == "kalin") << w.text;
    }
}

// A paragraph of the program's own making: primes, a tilde operator and a math italic i from
// fonts that have them, and a raised footnote mark.
TEST(ParagraphLook, MathPrimesAndARaisedMarkReadBackAsTheyWere) {
    const auto sans = mu::find_named_family("DejaVu Sans", false, false);
    const auto math = mu::find_font_with(U'\U0001D456', false, false, true);
    ASSERT_TRUE(sans && math);
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    auto text_font = file_font(doc.pdf(), ProgramFont(sans->file, sans->postscript_name, sans->index));
    auto math_font = file_font(doc.pdf(), ProgramFont(math->file, math->postscript_name, math->index));
    const std::vector<std::string> names = {font_resource_name(page.get(), text_font->object(), "A"),
                                            font_resource_name(page.get(), math_font->object(), "B")};
    GlyphLine line{{72, 100}, {}};
    auto add = [&](int font, std::u32string text, double size, double rise) {
        WritingFont& f = font == 0 ? *text_font : *math_font;
        for (char32_t c : text)
            line.glyphs.push_back({font, f.code(c), size, {0, 0, 0}, rise, 0});
    };
    add(0, U"Boy 5\u2033 ve x\u223Cy, ", 11, 0);
    add(1, U"\U0001D456", 11, 0);
    add(0, U" indis dipnot", 11, 0);
    add(0, U"\u00B3", 7, 4);
    add(0, U" burada.", 11, 0);
    write_glyph_lines_on_page(page.get(), names, {line});
    const std::string before = test::page_text(doc, 0);
    ASSERT_EQ(before, "Boy 5\u2033 ve x\u223Cy, \U0001D456 indis dipnot\u00B3 burada.");

    const auto p = paragraph_at(doc, 0, {80, 97});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->text, before);
    EXPECT_EQ(rewrite_paragraph(doc, 0, *p, p->text + " Eklendi.").result, RewriteResult::ok);
    EXPECT_EQ(test::page_text(doc, 0), before + " Eklendi.");
    const auto after = paragraph_at(doc, 0, {80, 97});
    ASSERT_TRUE(after);
    bool raised = false;
    for (const TextRun& run : after->runs)
        raised = raised || (run.text == "\u00B3" && std::abs(run.size - 7) < 0.01 && std::abs(run.rise - 4) < 0.01);
    EXPECT_TRUE(raised);
}

// New words are spaced by their font's own kerning, whether the font is one the document embeds
// (here a whole Liberation Serif) or one the rewrite takes from the system (Ğ is not in Helvetica's
// WinAnsi): A comes closer to V than to another A, and the pairs a font does not kern stay even.
TEST(ParagraphLook, NewWordsAreKernedByTheirFont) {
    const auto serif = mu::find_named_family("Liberation Serif", false, false);
    ASSERT_TRUE(serif);
    for (const bool embedded : {true, false}) {
        mu::Document doc =
            test::make_document({{595, 842, embedded ? "" : "BT /F1 11 Tf 72 742 Td (Eski metin.) Tj ET", 0}});
        auto page = doc.load_page(0);
        if (embedded) {
            auto own = file_font(doc.pdf(), ProgramFont(serif->file, serif->postscript_name, serif->index));
            GlyphLine line{{72, 100}, {}};
            for (char32_t c : std::u32string(U"Eski metin."))
                line.glyphs.push_back({0, own->code(c), 11, {0, 0, 0}, 0, 0});
            write_glyph_lines_on_page(page.get(), {font_resource_name(page.get(), own->object(), "A")}, {line});
        }
        const auto p = paragraph_at(doc, 0, {80, 97});
        ASSERT_TRUE(p);
        const RewriteReport report = rewrite_paragraph(doc, 0, *p, embedded ? "AVA AAA." : "AVA AAA Ğ.");
        ASSERT_EQ(report.fonts.size(), 1u);
        std::vector<double> x;
        for (const TextSpan& span : _text_spans(page.get()))
            for (const Point& origin : span.origins)
                x.push_back(origin.x);
        ASSERT_GE(x.size(), 7u) << report.fonts[0];
        const double plain = x[5] - x[4];
        EXPECT_LT(x[1] - x[0], plain - 0.05 * 11) << report.fonts[0];
        EXPECT_NEAR(x[6] - x[5], plain, 0.01) << report.fonts[0];
    }
}

// A font whose program has no kerning to read (Helvetica, not embedded) takes the kerning the
// paragraph's producer gave the same two letters: A before V as in "AV" above, V before A, which the
// paragraph does not have, at its plain advance.
TEST(ParagraphLook, NewWordsTakeTheProducersKerningOfTheSamePairs) {
    mu::Document doc = test::make_document({{595, 842, "BT /F1 11 Tf 72 700 Td [(Bu A) 80 (V kelimesi.)] TJ ET", 0}});
    auto page = doc.load_page(0);
    const auto p = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->text, "Bu AV kelimesi.");
    ASSERT_EQ(rewrite_paragraph(doc, 0, *p, "Bu AVA kelimesi.").fonts,
              std::vector<std::string>{"Helvetica (belgenin kendi yazı tipi)"});
    std::vector<double> x;
    for (const TextSpan& span : _text_spans(page.get()))
        for (const Point& origin : span.origins)
            x.push_back(origin.x);
    ASSERT_GE(x.size(), 7u);
    EXPECT_NEAR(x[4] - x[3], (0.667 - 0.08) * 11, 0.02);  // A, V: Helvetica's A less the producer's kern
    EXPECT_NEAR(x[5] - x[4], 0.667 * 11, 0.02);           // V, A
}

// The paragraph's second line is drawn inside a tiling pattern, where erasing does not reach: the
// rewrite refuses rather than leave the old line under the new text.
TEST(ParagraphLook, TextTheEraseCannotReachFailsTheRewrite) {
    mu::Document doc = test::make_document(
        {{595, 842, "BT /F1 11 Tf 72 700 Td (Bir iki uc dort bes alti) Tj ET /Pattern cs /P1 scn 60 675 300 20 re f",
          0}});
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* resources = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, 0), PDF_NAME(Resources));
        const char cell[] = "BT 0 g /F1 11 Tf 72 686 Td (yedi sekiz dokuz) Tj ET";
        fz_buffer* contents =
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(cell), sizeof cell - 1);
        pdf_obj* pattern = pdf_add_stream(ctx, d, contents, nullptr, 0);
        fz_drop_buffer(ctx, contents);
        pdf_dict_put_name(ctx, pattern, PDF_NAME(Type), "Pattern");
        pdf_dict_put_int(ctx, pattern, PDF_NAME(PatternType), 1);
        pdf_dict_put_int(ctx, pattern, PDF_NAME(PaintType), 1);
        pdf_dict_put_int(ctx, pattern, PDF_NAME(TilingType), 1);
        pdf_dict_put_rect(ctx, pattern, PDF_NAME(BBox), fz_make_rect(0, 0, 595, 842));
        pdf_dict_put_int(ctx, pattern, PDF_NAME(XStep), 2000);
        pdf_dict_put_int(ctx, pattern, PDF_NAME(YStep), 2000);
        pdf_dict_put(ctx, pattern, PDF_NAME(Resources), resources);
        pdf_dict_putp_drop(ctx, resources, "Pattern/P1", pattern);
    });
    const auto p = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->text, "Bir iki uc dort bes alti yedi sekiz dokuz");
    EXPECT_EQ(test::failure_of([&] { rewrite_paragraph(doc, 0, *p, "Yeni metin"); }),
              "Metin doğru yazılamadı; değişiklik geri alındı.");
}

}  // namespace
}  // namespace velumo::engine
