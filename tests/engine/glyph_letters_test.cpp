#include <gtest/gtest.h>

#include <cstdio>

#include "engine/base/unicode_text.h"
#include "engine/fonts/program_font.h"
#include "engine/text/glyph_letters.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

TEST(GlyphLetters, GlyphNamesGiveTheLettersPopplerReadsInThem) {
    const struct {
        const char* name;
        char32_t letter;
    } cases[] = {
        {"gbreve", U'ğ'}, {"Idotaccent", U'İ'}, {"a.sc", U'a'}, {"uni015F", U'ş'}, {"u1F600", U'😀'}, {"0", U'0'},
        {"f_f_i", U'ﬃ'},  {"space", U' '},      {"C0", 0},      {"g12", 0},        {"cid123", 0},    {"", 0},
        {"uniD800", 0},  // half of a surrogate pair is no letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(letter_of_glyph_name(c.name), c.letter) << c.name;
}

std::string letters_of(pdf_page* page) {
    const auto text = extract_text_with_letters(page, FZ_STEXT_PRESERVE_WHITESPACE);
    std::string out;
    for (const fz_stext_block* block = text.get()->first_block; block; block = block->next)
        if (block->type == FZ_STEXT_BLOCK_TEXT)
            for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
                for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                    append_utf8(out, static_cast<char32_t>(ch->c));
                out += '\n';
            }
    return out;
}

// A page in the program font embedded as a CID TrueType font with Identity encoding and no
// ToUnicode map, as some producers write it: MuPDF reads its glyphs as U+FFFD (poppler reads the
// glyph ids as letters); the font's own cmap names them.
mu::Document text_without_to_unicode(const std::string& text) {
    mu::Document doc = test::make_document({{595, 842, "q Q"}});  // a content stream to replace
    const ProgramFont font = ProgramFont::load();
    pdf_document* d = doc.pdf();
    fz_font* f = font.raw();
    std::string glyphs;
    for (char32_t c : code_points(text)) {
        const int gid =
            mu::call([&](fz_context* ctx) noexcept { return fz_encode_character(ctx, f, static_cast<int>(c)); });
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", gid);
        glyphs += hex;
    }
    const std::string content = "BT /F9 12 Tf 72 700 Td <" + glyphs + "> Tj ET";
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* cid = pdf_add_cid_font(ctx, d, f);
        pdf_dict_del(ctx, cid, PDF_NAME(ToUnicode));
        pdf_obj* page = pdf_lookup_page_obj(ctx, d, 0);
        pdf_obj* fonts = pdf_dict_getp(ctx, page, "Resources/Font");
        pdf_dict_puts_drop(ctx, fonts, "F9", cid);
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        fz_buffer* buffer =
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
        pdf_update_stream(ctx, d, contents, buffer, 0);
        fz_drop_buffer(ctx, buffer);
    });
    return doc;
}

TEST(GlyphLetters, AnEmbeddedTrueTypeWithoutToUnicodeReadsByItsCmap) {
    const std::string text = "Iğdır'da şeker İZMİR";
    mu::Document doc = text_without_to_unicode(text);
    ASSERT_NE(test::page_text(doc, 0).find("\uFFFD"), std::string::npos);  // MuPDF alone
    auto page = doc.load_page(0);
    EXPECT_EQ(letters_of(page.get()), text + "\n");
}

TEST(GlyphLetters, RealFilesLoseNoLetterPopplerFinds) {
    // A Type 3 font whose glyphs are named /0 and /1 (MuPDF: U+FFFD and U+0001; poppler: 0 and 1).
    auto figure = mu::Document::open_file((test::shared_dir() / "corpus" / "fonts" / "type3-fig2dev.pdf").string());
    auto page = figure.load_page(0);
    EXPECT_EQ(letters_of(page.get()), "00\n00\n11\n11\n");

    // A ToUnicode map that gives some glyphs no text (the pieces of a word another glyph spells)
    // keeps them silent: the font's cmap would name them as Arabic presentation forms.
    auto arabic =
        mu::Document::open_file((test::shared_dir() / "corpus" / "rotated" / "arabic-rot-pypdf.pdf").string());
    auto first = arabic.load_page(0);
    const std::string letters = letters_of(first.get());
    EXPECT_NE(letters.find("habibi"), std::string::npos);
    for (char32_t c : code_points(letters))
        EXPECT_FALSE(c >= 0xFE70 && c <= 0xFEFF) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace velumo::engine
