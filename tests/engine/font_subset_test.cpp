/*
 * Checks what saving does to embedded TrueType programs: the program font shrinks to the glyphs in
 * use, a user's fonts keep their bytes, and the pages draw as before. The tests write text through
 * the page, text box and form field paths, save, read the bytes back and compare the font maps
 * that embedded_fonts collects. Pixels are compared as well, because text can still be extracted
 * after its glyphs are gone. The session's open document and the saved bytes are separate, and
 * only the second may shrink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/compress/compress.h"
#include "engine/document/page_render.h"
#include "engine/fonts/font_subset.h"
#include "engine/fonts/text_writer.h"
#include "engine/forms/forms.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/text_geometry.h"
#include "mupdf/guard.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"

namespace velumo::engine {
namespace {

// Holds the Turkish letters outside ASCII in both cases, so a subset that loses one of them
// changes the drawing.
const std::string TURKISH = "Iğdır'da şenlik: ÇĞİÖŞÜ çğıöşü";

struct EmbeddedFont {
    std::string base_font;
    std::int64_t length1 = 0;  // of its TrueType program
    std::string program;       // the program's bytes
};

// The fonts of every page and of the form's resources, by object number, with their programs.
std::map<int, EmbeddedFont> embedded_fonts(const mu::Document& doc) {
    std::map<int, EmbeddedFont> fonts;
    auto add = [&](pdf_obj* dict) {
        // A page without fonts or a file without a form passes null here. MuPDF gives null a
        // length of 0, so nothing is added.
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dict); });
        for (int i = 0; i < n; ++i) {
            pdf_obj* font = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_val(ctx, dict, i); });
            pdf_obj* file = mu::call([&](fz_context* ctx) noexcept {
                // A composite font keeps its descriptor on the CIDFont in DescendantFonts, a
                // simple font on itself. MuPDF's getters answer null for a missing key, so a
                // simple font falls through to the second case.
                pdf_obj* described = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
                return pdf_dict_getp(ctx, described ? described : font, "FontDescriptor/FontFile2");
            });
            // Fonts with no TrueType program, such as the standard fonts or CFF programs in
            // FontFile3, stay out of the map.
            if (!file)
                continue;
            EmbeddedFont f;
            f.base_font =
                mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, font, PDF_NAME(BaseFont)); });
            f.length1 =
                mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_int64(ctx, file, PDF_NAME(Length1)); });
            f.program = test::stream_text(file);
            // Keyed by object number, so a font shared by several pages, or by a page and the
            // form, is one entry.
            fonts[mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, font); })] = f;
        }
    };
    for (int p = 0; p < doc.page_count(); ++p)
        add(mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc.pdf(), p), "Resources/Font");
        }));
    add(mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_getp(ctx, pdf_trailer(ctx, doc.pdf()), "Root/AcroForm/DR/Font");
    }));
    return fonts;
}

// A subset's name starts with six characters and a plus sign, as in ABCDEF+NotoSans-Regular. Index
// 6 is the plus, and a size above 7 asks for at least one character of the name after it.
bool tagged(const std::string& name) { return name.size() > 7 && name[6] == '+'; }

// Averages the absolute difference per sample: {10, 20} against {10, 24} gives (0 + 4) / 2 = 2. An
// empty first picture gives 0 instead of a division by zero.
double mean_difference(const PagePixels& a, const PagePixels& b) {
    double total = 0;
    for (std::size_t i = 0; i < std::min(a.samples.size(), b.samples.size()); ++i)
        total += std::abs(int(a.samples[i]) - int(b.samples[i]));
    return a.samples.empty() ? 0 : total / double(a.samples.size());
}

// Page text, a text box and a filled text field in the program font, plus an empty field.
void write_everywhere(mu::Document& doc) {
    auto page = doc.load_page(0);
    write_lines_on_page(page.get(), ProgramFont::load(), {{"Çamlıköy şubesi açıldı", {72, 100}}}, {12, {0, 0, 0}});
    add_movable_text(doc, 0, {72, 200, 500, 240}, TURKISH, 14, {0, 0, 0});
    set_widget_value(doc, 0, add_text_field(doc, 0, {72, 300, 500, 330}, "alan1"), std::string(TURKISH));
    add_text_field(doc, 0, {72, 400, 500, 430}, "alan2");
}

TEST(SavedFonts, TheProgramFontIsWrittenWithTheGlyphsInUseOnly) {
    Session session;
    session.adopt(test::blank_document(1), std::nullopt, "");
    session.mutate(write_everywhere);
    const mu::Bytes saved = saved_bytes(session);
    EXPECT_LT(saved.size(), 120'000u);  // against 277 KB for each whole copy

    mu::Document written = mu::Document::open_bytes(saved);
    const std::map<int, EmbeddedFont> fonts = embedded_fonts(written);
    ASSERT_GE(fonts.size(), 2u);  // the page copy and the appearance copy
    for (const auto& [num, font] : fonts) {
        EXPECT_TRUE(tagged(font.base_font)) << font.base_font;
        EXPECT_LT(font.length1, 60'000) << font.base_font;
        // Length1 states the size of the decoded program, so it has to follow the cut. A value
        // left over from the whole font would fail here.
        EXPECT_EQ(std::int64_t(font.program.size()), font.length1);
    }
    // Page text, text box and field draw exactly as in the open document.
    EXPECT_LT(mean_difference(render_page(session.doc(), 0, 1.0), render_page(written, 0, 1.0)), 0.05);
    // Extraction goes by the Unicode map and not by the outlines, so it needs a check apart from
    // the pixels.
    EXPECT_EQ(test::page_text(written, 0), test::page_text(session.doc(), 0));

    // The open document keeps the whole font for what is written next.
    const ProgramFont font = ProgramFont::load();
    // A whole copy has a Length1 equal to the size of the font file.
    for (const auto& [num, f] : embedded_fonts(session.doc()))
        EXPECT_EQ(f.length1, std::int64_t(font.file_size())) << f.base_font;
}

TEST(SavedFonts, AUsersOwnFontsAreWrittenAsTheyWere) {
    const std::string file = (test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string();
    Session session;
    session.adopt(mu::Document::open_file(file), file, "");
    // Taken before the edit, so it holds the fonts as the file brought them.
    const std::map<int, EmbeddedFont> original = embedded_fonts(session.doc());
    session.mutate([](mu::Document& doc) {
        // The point has to lie in a paragraph of page 0, since the result is dereferenced
        // directly.
        replace_paragraph(doc, 0, *paragraph_at(doc, 0, {200, 240}), "Şubat ayında İğdır şubesi açıldı.");
    });
    const mu::Bytes saved = saved_bytes(session);
    EXPECT_LE(saved.size(), 150'000u);

    // Writing may renumber objects, so the saved fonts are matched by name. Two fonts of one name
    // would fall into one entry and fail the size comparison at the end.
    std::map<std::string, EmbeddedFont> by_name;
    // The map holds its own copies of names and programs, so it does not depend on the temporary
    // document it was read from.
    for (const auto& [num, font] : embedded_fonts(mu::Document::open_bytes(saved)))
        by_name[font.base_font] = font;
    for (const auto& [num, font] : original)
        EXPECT_EQ(by_name.at(font.base_font).program, font.program) << font.base_font;
    // The paragraph's own font has every letter of the new text: no font is added.
    EXPECT_EQ(by_name.size(), original.size());
}

// MuPDF's own subsetter looks at page content only: a font that a form field's appearance shares
// with the page would lose the field's glyphs.
TEST(SubsetEmbeddedFonts, KeepsTheGlyphsOfFieldsThatShareAFontWithThePage) {
    mu::Document doc = test::blank_document(1);
    const ProgramFont font = ProgramFont::load();
    auto page = doc.load_page(0);
    write_lines_on_page(page.get(), font, {{"Abc", {72, 100}}}, {12, {0, 0, 0}});
    auto field = widget_by_xref(page.get(), add_text_field(doc, 0, {72, 300, 500, 330}, "alan1"));
    set_widget_value(field.get(), std::string(TURKISH));
    pdf_page* p = page.get();
    // Puts the page's font object in place of each font in the field's appearance. The resource
    // keys stay, so the appearance stream still finds its font by name, now in the object the page
    // uses too.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page_font = pdf_dict_getp(ctx, p->obj, "Resources/Font/notosans");
        pdf_obj* fonts = pdf_dict_getp(ctx, pdf_annot_obj(ctx, field.get()), "AP/N/Resources/Font");
        for (int i = 0, n = pdf_dict_len(ctx, fonts); i < n; ++i)
            pdf_dict_put(ctx, fonts, pdf_dict_get_key(ctx, fonts, i), page_font);
    });
    page = {};
    field = {};
    mu::Document shared = test::reopened(doc);
    // Drawn before the cut, because subset_embedded_fonts changes this document in place.
    const PagePixels before = render_page(shared, 0, 1.0);

    // Page and field now refer to the same font object, so one font is cut and not two.
    EXPECT_EQ(subset_embedded_fonts(shared.pdf()), 1);
    mu::Document written = test::reopened(shared);
    const std::int64_t cut = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* font = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, written.pdf(), 0), "Resources/Font/notosans");
        pdf_obj* cidfont = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
        return pdf_dict_get_int64(ctx, pdf_dict_getp(ctx, cidfont, "FontDescriptor/FontFile2"), PDF_NAME(Length1));
    });
    EXPECT_LT(cut, 60'000);
    // A cut by the page's text alone would keep the glyphs of Abc, and the field's Turkish letters
    // would be missing from this drawing.
    EXPECT_LT(mean_difference(before, render_page(written, 0, 1.0)), 0.05);
}

}  // namespace
}  // namespace velumo::engine
