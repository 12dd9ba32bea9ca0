// Turkish syllable breaks, and the rewrite taking them only where the paragraph broke words with
// hyphens and the breaks bring its line count nearer its own.

#include <gtest/gtest.h>

#include "engine/base/unicode_text.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"
#include "engine/rewrite/detail/paragraph_steps.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_geometry.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

TEST(TurkishHyphenation, BreaksBeforeAConsonantThatAVowelFollows) {
    struct Case {
        std::u32string word;
        std::vector<int> points;
    };
    const Case cases[] = {
        {U"kitaplık", {2, 5}},            // ki-tap-lık
        {U"öğrencilerin", {2, 5, 7, 9}},  // öğ-ren-ci-le-rin
        {U"Türkçe", {4}},                 // Türk-çe
        {U"İstanbul'da", {2, 5}},         // İs-tan-bul'da: nothing beside the apostrophe
        {U"kedi,", {2}},                  // ke-di,
        {U"ara", {}},                     // a-ra would leave one letter
        {U"stres", {}},                   // st-res: no vowel before the break
        {U"saat", {}},
        {U"3.640", {}},
        {U"e-kitap", {4}},  // e-ki-tap: not beside the hyphen it has
    };
    for (const Case& c : cases)
        EXPECT_EQ(hyphenation_points(c.word), c.points) << utf8_of(c.word);
}

// A ragged paragraph of the program font, its first line ending in a broken word, rewritten.
std::vector<std::string> rewritten_lines(const std::vector<std::string>& lines, const std::string& text) {
    const ProgramFont font = ProgramFont::load();
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    std::vector<PlacedLine> placed;
    for (std::size_t i = 0; i < lines.size(); ++i)
        placed.push_back({lines[i], {72, 100 + 13.0 * static_cast<double>(i)}});
    write_lines_on_page(page.get(), font, placed, {10, {0, 0, 0}});
    const auto p = paragraph_at(doc, 0, {80, 97});
    EXPECT_TRUE(p);
    if (!p)
        return {};
    rewrite_paragraph(doc, 0, *p, text);
    std::vector<std::string> out;
    for (const LineRecord& line : _visual_lines(_text_spans(page.get())))
        out.push_back(line.text);
    return out;
}

// The paragraph broke "öğrencilerle" at its first line's end: a new word may break at a syllable
// when that keeps the paragraph at its three lines, and only then.
TEST(TurkishHyphenation, NewWordsBreakOnlyWhereThatKeepsTheParagraphsLineCount) {
    const std::vector<std::string> hyphenated = {"Kütüphanenin okuma salonu öğ-", "rencilerle doldu ve kitap",
                                                 "okuyanlar çoğaldı."};
    const std::vector<std::string> unbroken = {"Kütüphanenin okuma salonu", "öğrencilerle doldu ve kitap",
                                               "okuyanlar çoğaldı."};
    const char* const longer = "Kütüphanenin okuma salonu öğrencilerle doldu, yöneticilerimizin hepsi memnun kaldı.";
    struct Case {
        const std::vector<std::string>& old;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {hyphenated,
         longer,
         {"Kütüphanenin okuma salonu öğ-", "rencilerle doldu, yöneticilerimi-", "zin hepsi memnun kaldı."}},
        // Three lines either way: the word is not broken.
        {hyphenated,
         "Kütüphanenin okuma salonu öğrencilerle doldu; kütüphanecilerimiz sevindi.",
         {"Kütüphanenin okuma salonu öğ-", "rencilerle doldu;", "kütüphanecilerimiz sevindi."}},
        // A paragraph that broke no word does not start now.
        {unbroken,
         longer,
         {"Kütüphanenin okuma salonu", "öğrencilerle doldu,", "yöneticilerimizin hepsi", "memnun kaldı."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten_lines(c.old, c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace velumo::engine
