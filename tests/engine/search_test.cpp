#include <gtest/gtest.h>

#include "engine/text/search.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

std::size_t count_in(const char* fixture, const char* query) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr" / fixture).string());
    return search_document(doc, query).size();
}

TEST(Search, TurkishCaseFoldingFindsEveryFormOfAWord) {
    // Occurrence counts from the fixtures' ground truth.
    const struct {
        const char* fixture;
        const char* query;
        std::size_t hits;
    } cases[] = {
        {"lo-rapor.pdf", "İSTANBUL", 3},  // İstanbul twice and İSTANBUL
        {"lo-rapor.pdf", "istanbul", 3},     {"lo-form.pdf", "İSTANBUL", 1},
        {"latex-makale.pdf", "İSTANBUL", 0}, {"chromium-mektup.pdf", "İSTANBUL", 0},
        {"lo-rapor.pdf", "ığdır", 4},  // Iğdır three times and IĞDIR
        {"latex-makale.pdf", "IĞDIR", 4},    {"chromium-mektup.pdf", "ışık", 2},
        {"groff-not.pdf", "kış", 3},  // ş drawn as s with a spacing cedilla
        {"groff-not-gropdf.pdf", "KIŞ", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(count_in(c.fixture, c.query), c.hits) << c.fixture << " " << c.query;
}

TEST(Search, PunctuationAroundAQueryWordIsIgnored) {
    EXPECT_EQ(count_in("lo-rapor.pdf", "(bakınız),"), count_in("lo-rapor.pdf", "bakınız"));
    EXPECT_GE(count_in("lo-rapor.pdf", "(bakınız),"), 1u);
}

// One line per entry of `lines`, 14 pt apart, in Helvetica 12.
mu::Document page_with_lines(const std::vector<std::string>& lines) {
    std::string content = "BT /F1 12 Tf 14 TL 72 760 Td";
    for (const auto& line : lines)
        content += " (" + line + ") Tj T*";
    content += " ET";
    return test::make_document({{595, 842, content}});
}

TEST(Search, AWordHitAtAnExactHitsPlaceIsNotCountedTwice) {
    auto doc = page_with_lines({"ara ile arama"});
    auto hits = search_document(doc, "ara");
    ASSERT_EQ(hits.size(), 2u);  // "ara" and the start of "arama" from the exact pass only
    EXPECT_LT(hits[0].rect.x0, hits[1].rect.x0);
}

TEST(Search, WordsMatchInOrderOnOneLineOnly) {
    // The commas keep the exact pass out: only the word pass can find these.
    auto doc = page_with_lines({"Bu satir ILE biter", "ve burada (yanar)."});
    EXPECT_EQ(search_document(doc, "ıle, biter").size(), 1u);
    EXPECT_EQ(search_document(doc, "biter, ve").size(), 0u);   // across two lines
    EXPECT_EQ(search_document(doc, "biter ile,").size(), 0u);  // out of order
    EXPECT_EQ(search_document(doc, "   ").size(), 0u);
}

TEST(Search, HitsComeInPageOrder) {
    auto doc = test::make_document({{595, 842, "BT /F1 12 Tf 72 700 Td (kalem) Tj ET"},
                                    {595, 842, "BT /F1 12 Tf 72 700 Td (kalem ve kalem) Tj ET"}});
    auto hits = search_document(doc, "Kalem");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].page, 0);
    EXPECT_EQ(hits[1].page, 1);
    EXPECT_EQ(hits[2].page, 1);
}

}  // namespace
}  // namespace velumo::engine
