/*
 * Checks that text on a page can be replaced, erased or newly written, by reading the page back
 * after the change. A test makes a small document, finds the old text where it needs to, calls one
 * of the rewriting functions and then extracts the lines again to compare texts and baselines. The
 * page handle is usually loaded before the rewrite and read after it, so an open page must show
 * the new content. Where text does not fit, replace_paragraph reports it in its RewriteResult,
 * while write_text throws a Failure.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_layout.h"
#include "engine/rewrite/detail/rewrite_steps.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

const Rgb BLACK{0, 0, 0};
// Lets the layout cases call replace_paragraph without removing anything, so the lines found
// afterwards are just the ones it wrote.
const Rect EMPTY_AREA{300, 600, 400, 620};  // nothing to erase there

// Baselines of the page's written lines, top to bottom.
std::vector<double> baselines(pdf_page* page) {
    std::vector<double> ys;
    // The order comes from _visual_lines, which sorts by baseline. Blank lines leave no entry, so
    // an empty line shows only as a larger step between two baselines.
    for (const LineRecord& l : _visual_lines(_text_spans(page)))
        ys.push_back(l.origin.y);
    return ys;
}

std::string page_text(pdf_page* page) {
    std::string text;
    for (const LineRecord& l : _visual_lines(_text_spans(page)))
        text += l.text + "\n";
    return text;
}

void expect_baselines(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    // A fatal assertion inside a helper ends only the helper, not the calling test. Here it keeps
    // the loop from reading past the end of the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.01) << what << " line " << i;
}

TEST(ReplaceParagraph, SpacingTightensToTheLimitButNotBelowOnePointOhEight) {
    struct Case {
        const char* what;
        const char* text;
        double leading;
        std::optional<double> limit;
        double y;
        RewriteResult result;
        std::vector<double> lines;
    };
    // At size 10 the smallest step is 10.8. A limit of 125 lets two steps of 11 end at 122, 3 pt
    // above it. With 120 the same 3 pt would leave 8.5 per step, so the floor is used and overflow
    // reported, yet the lines are still written. Without a limit the page itself still binds: from
    // 820 the lines come at 820 and 830.8, and a third at 841.6 is dropped.
    const Case cases[] = {
        {"squeezed to fit", "bir\niki\nüç", 14, 125, 100, RewriteResult::squeezed, {100, 111, 122}},
        {"1.08 x size, still below", "bir\niki\nüç", 14, 120, 100, RewriteResult::overflow, {100, 110.8, 121.6}},
        {"tighter source grows", "bir\niki\nüç", 10, std::nullopt, 100, RewriteResult::ok, {100, 110.8, 121.6}},
        {"room enough", "bir\niki\nüç", 14, 200, 100, RewriteResult::ok, {100, 114, 128}},
        {"a blank step", "bir\n\nüç", 14, std::nullopt, 100, RewriteResult::ok, {100, 128}},
        {"one line never squeezes", "tek satır", 14, 99.5, 100, RewriteResult::ok, {100}},
        {"one line below the limit", "tek satır", 14, 98.9, 100, RewriteResult::overflow, {100}},
        {"lines past the page's margin are left out",
         "bir\niki\nüç",
         14,
         std::nullopt,
         820,
         RewriteResult::overflow,
         {820, 830.8}},
        {"a first line past the margin writes nothing", "bir", 14, std::nullopt, 835, RewriteResult::overflow, {}},
    };
    for (const Case& c : cases) {
        mu::Document doc = test::blank_document(1);
        // Loaded before the rewrite on purpose: the baselines are read through this handle
        // afterwards.
        auto page = doc.load_page(0);
        EXPECT_EQ(replace_paragraph(doc, 0, EMPTY_AREA, {72, c.y}, c.text, 10, BLACK, 300, c.leading, c.limit),
                  c.result)
            << c.what;
        expect_baselines(baselines(page.get()), c.lines, c.what);
    }
}

TEST(ReplaceParagraph, WrapsToTheOldWidthAtLeastTwentyFourPoints) {
    const ProgramFont font = ProgramFont::load();
    const std::string text = "a b c d e f g h";
    const auto at_24 = wrap_lines(font, text, 10, 24);
    // These two checks keep the comparison meaningful. If 24 pt gave one line per word, 8 in all,
    // a width of 5 used as it stands would give the same count and the minimum would go untested.
    ASSERT_GT(at_24.size(), 1u);
    ASSERT_LT(at_24.size(), 8u);
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    replace_paragraph(doc, 0, EMPTY_AREA, {72, 100}, text, 10, BLACK, 5, 12, std::nullopt);
    EXPECT_EQ(baselines(page.get()).size(), at_24.size());

    // A word wider than the column stands alone, unbroken.
    mu::Document other = test::blank_document(1);
    auto long_word = other.load_page(0);
    replace_paragraph(other, 0, EMPTY_AREA, {72, 100}, "a çokçokçokuzunbirkelime b", 10, BLACK, 40, 12, std::nullopt);
    EXPECT_EQ(page_text(long_word.get()), "a\nçokçokçokuzunbirkelime\nb\n");
}

TEST(ReplaceParagraph, ReplacesTheOldTextAndAnEmptyTextJustRemovesIt) {
    mu::Document doc = test::make_document({{595, 842,
                                             "BT /F1 11 Tf 72 700 Td (Eski paragraf birinci) Tj 0 -14 Td "
                                             "(ikinci satir) Tj 0 -40 Td (Sonraki paragraf) Tj ET",
                                             0}});
    auto page = doc.load_page(0);
    auto paragraph = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(paragraph);
    // Both lines must be in the paragraph before it is replaced, since its box decides what is
    // erased. A line left out here would still be on the page afterwards.
    ASSERT_EQ(paragraph->text, "Eski paragraf birinci ikinci satir");
    // This overload takes position, size, width and limit from the paragraph found. The new text
    // has letters such as "İ" and "ı" that the old Latin font's usual encoding lacks.
    EXPECT_EQ(replace_paragraph(doc, 0, *paragraph, "Yeni İĞDIR ışık"), RewriteResult::ok);
    EXPECT_EQ(page_text(page.get()), "Yeni İĞDIR ışık\nSonraki paragraf\n");
    // The paragraph has to be looked up again, as the earlier record still describes the erased
    // text. That the same point finds it, with the same baseline and size, shows that the rewrite
    // can be repeated.
    auto rewritten = paragraph_at(doc, 0, {80, 139});
    ASSERT_TRUE(rewritten);
    EXPECT_NEAR(rewritten->origin.y, paragraph->origin.y, 0.01);
    EXPECT_NEAR(rewritten->size, 11, 0.01);

    // Text made only of blanks and line breaks counts as empty: the old paragraph goes, no line is
    // written and the result is still ok.
    EXPECT_EQ(replace_paragraph(doc, 0, *rewritten, " \n\t"), RewriteResult::ok);
    EXPECT_EQ(page_text(page.get()), "Sonraki paragraf\n");
}

TEST(EraseText, RemovesOnlyTextAndSparesDrawingsTextBoxesLinksAndPendingRedactions) {
    // A shaded box and a rule under the text, a neighbour 1 pt beyond the erase area, one farther off.
    mu::Document doc = test::make_document({{595, 842,
                                             "0.9 g 60 690 300 30 re f 0 G 60 695 m 360 695 l S 0 g "
                                             "BT /F1 11 Tf 72 700 Td (Silinecek) Tj 80 0 Td (Kom) Tj 100 0 Td "
                                             "(Uzak) Tj ET",
                                             0}});
    auto page = doc.load_page(0);
    auto word = [&](const char* text) {
        for (const PageWord& w : page_words(doc, 0))
            if (w.text == text)
                return w.bbox;
        // A word that is not found gives an empty rectangle, which the check on the target below
        // turns into a failed test instead of an erasure that does nothing.
        return Rect{};
    };
    const Rect target = word("Silinecek");
    const Rect neighbour = word("Kom");
    ASSERT_FALSE(target.is_empty());
    // The holder takes over the reference from pdf_create_annot and gives it up when the lambda
    // returns. The annotation itself stays, because the page keeps it.
    auto annotate = [&](enum pdf_annot_type type, const Rect& area) {
        auto a = mu::AnnotHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page.get(), type); }));
        // MuPDF's rectangles hold floats, and narrowing a double inside braces needs the explicit
        // casts.
        const fz_rect r{float(area.x0), float(area.y0), float(area.x1), float(area.y1)};
        mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_rect(ctx, a.get(), r); });
    };
    annotate(PDF_ANNOT_FREE_TEXT, target);
    // Someone's redaction mark, not applied yet: it and the word under it stay.
    annotate(PDF_ANNOT_REDACT, word("Uzak"));
    mu::call([&](fz_context* ctx) noexcept {
        // Despite its header comment, MuPDF 1.25 hands the caller a reference to drop.
        fz_drop_link(
            ctx, pdf_create_link(ctx, page.get(),
                                 fz_make_rect(float(target.x0), float(target.y0), float(target.x1), float(target.y1)),
                                 "https://example.org"));
    });
    // Counted before the erasure, so the check below does not depend on how many boxes the fill
    // and the rule amount to.
    const std::size_t drawings = vector_path_boxes(doc, 0).size();

    // The area stops half a point short of the neighbour; the padding (0.15 x 11) reaches into
    // its first letter, which goes too.
    _erase_text(page.get(), {target.x0, target.y0, neighbour.x0 - 0.5, target.y1}, 11);
    // The padding is 0.15 x 11 = 1.65 pt and the gap 0.5, so the erasure reaches 1.15 pt into
    // "Kom" and takes the whole "K". The remaining words share a baseline but are too far apart to
    // form one line.
    EXPECT_EQ(page_text(page.get()), "om\nUzak\n");
    EXPECT_EQ(vector_path_boxes(doc, 0).size(), drawings);
    auto subtypes = mu::call([&](fz_context* ctx) noexcept {
        struct Found {
            int free_text, links, redactions;
        } found{0, 0, 0};
        // Reads the page's raw Annots array, because MuPDF keeps links apart from its list of
        // annotations. Known names are shared constants, so comparing pointers is enough to tell
        // the subtypes.
        pdf_obj* annots = pdf_dict_get(ctx, page.get()->obj, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* subtype = pdf_dict_get(ctx, pdf_array_get(ctx, annots, i), PDF_NAME(Subtype));
            found.free_text += subtype == PDF_NAME(FreeText);
            found.links += subtype == PDF_NAME(Link);
            found.redactions += subtype == PDF_NAME(Redact);
        }
        return found;
    });
    EXPECT_EQ(subtypes.free_text, 1);
    EXPECT_EQ(subtypes.links, 1);
    // Exactly one has to remain: none would mean that the user's mark was applied or lost, and two
    // that a mark made for the erasure was left behind.
    EXPECT_EQ(subtypes.redactions, 1);

    // An area wholly off the page erases nothing.
    _erase_text(page.get(), {700, 100, 800, 200}, 11);
    EXPECT_EQ(page_text(page.get()), "om\nUzak\n");
}

TEST(ReplaceLineAndSpan, WriteOneLineWithoutItsBreaks) {
    mu::Document doc = test::make_document({{595, 842, "BT /F1 10 Tf 72 700 Td (Eski satir) Tj ET", 0}});
    auto page = doc.load_page(0);
    auto old = line_at(doc, 0, {80, 139});
    ASSERT_TRUE(old);
    replace_line(doc, 0, old->bbox, old->origin, "bir\niki\r\n", 10, BLACK);
    // Line breaks are dropped without a space in their place, unlike the joining of a paragraph's
    // lines, so "bir" and "iki" run together.
    EXPECT_EQ(page_text(page.get()), "biriki\n");

    // Only an area is given, no origin. The baseline is derived from the bottom edge, 0.22 x the
    // size above it: 312 - 2.2 = 309.8. Leading blanks are kept as typed.
    replace_span(doc, 0, {72, 300, 200, 312}, "  yeni", 10, {1, 0, 0});
    auto span = span_at(doc, 0, {85, 308});
    ASSERT_TRUE(span);
    EXPECT_EQ(span->text, "  yeni");
    EXPECT_NEAR(span->origin.y, 312 - 2.2, 0.01);
    EXPECT_EQ(span->color, 0xFF0000u);

    // A text of nothing but a break leaves nothing to write, so the call only erases. The span
    // written above lies outside this area and must survive.
    replace_line(doc, 0, {60, 120, 300, 160}, {72, 142}, "\n", 10, BLACK);
    EXPECT_EQ(page_text(page.get()), "  yeni\n");
}

TEST(WriteText, FillsTheBoxOrATallerOneOrFailsWithoutWriting) {
    const ProgramFont font = ProgramFont::load();
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);

    write_text(doc, 0, {100, 100, 300, 200}, "Kutuya sığan metin", 12, BLACK);
    expect_baselines(baselines(page.get()), {100 + font.ascender() * 12}, "fits");

    // Two lines in a box one line high: the taller box (twice as high) takes them.
    const double line_height = (font.ascender() - font.descender()) * 12;
    // The line from the first call is still on the page, so three baselines are expected: the old
    // one and the two new ones, one line height apart.
    write_text(doc, 0, {100, 400, 300, 400 + line_height}, "birinci\nikinci", 12, BLACK);
    expect_baselines(baselines(page.get()),
                     {100 + font.ascender() * 12, 400 + font.ascender() * 12, 400 + font.ascender() * 12 + line_height},
                     "taller");

    // Comparing the saved bytes is stricter than comparing the page's text: it would also show a
    // leftover object or an empty content stream from the failed attempt.
    const auto before = test::bytes_of(doc);
    try {
        write_text(doc, 0, {100, 600, 300, 610}, "bir\niki\nüç\ndört\nbeş\naltı\nyedi", 12, BLACK);
        FAIL() << "seven lines do not fit into 36 pt";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "Yazı seçilen alana sığmadı. Alanı büyütün veya puntoyu düşürün.");
    }
    EXPECT_EQ(test::bytes_of(doc), before);
}

TEST(ProgramFont, AMissingFontFileIsTheUsersMessage) {
    try {
        // The path is given explicitly so that the lookup done by ProgramFont::load() plays no
        // part. The constructor itself must fail, and with a message fit to be shown as it is.
        ProgramFont font(std::filesystem::path("/yok/NotoSans-Regular.ttf"));
        FAIL() << "no font there";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "Türkçe yazı tipi bulunamadı.");
    }
}

}  // namespace
}  // namespace velumo::engine
