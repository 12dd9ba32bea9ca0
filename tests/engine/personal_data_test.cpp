/*
 * Runs the personal-data search on plain strings and on a whole document, then blacks out what the
 * document search found. Strings go through found(), which turns ranges of code points back into
 * UTF-8 so that hits compare as text. Both document tests build the same fixture afresh, so the
 * redaction in one cannot reach the other. Findings pass unchanged from find_redactable to
 * redact_findings, and the page text is read again afterwards to see what went and what stayed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/unicode_text.h"
#include "engine/privacy/personal_data.h"
#include "engine/privacy/redact_search.h"
#include "support/privacy_pdfs.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// What find_pattern finds in the text, as the text it covers.
std::vector<std::string> found(DataPattern pattern, const std::string& text) {
    // Ranges count code points, not bytes, so the hit must be cut from this decoded string; as
    // byte offsets they would go astray after the first Ş.
    const std::u32string points = code_points(text);
    std::vector<std::string> hits;
    for (const TextRange& r : find_pattern(pattern, points)) {
        std::string hit;
        for (std::size_t i = r.begin; i < r.end; ++i)
            append_utf8(hit, points[i]);
        hits.push_back(hit);
    }
    return hits;
}

TEST(PersonalData, EachPatternFindsValidValuesWrittenTheUsualWaysAndNothingElse) {
    using V = std::vector<std::string>;
    // Each row gives the full result in order, so a surplus hit fails as surely as a missing one.
    // Near misses sit beside valid values: the card ending in 1111 has a Luhn sum of 30, the one
    // ending in 1112 has 31, which 10 does not divide.
    const struct {
        DataPattern pattern;
        const char* text;
        V hits;
    } cases[] = {
        {DataPattern::tckn, "TC 10000000146, eski 12345678950.", {"10000000146", "12345678950"}},
        {DataPattern::tckn, "100 000 001 46 ve 1000000 0146", {"100 000 001 46", "1000000 0146"}},
        {DataPattern::tckn, "12345678901 00000000146 X10000000146 100000001460", {}},  // check digits, leading 0, glued
        {DataPattern::iban, "IBAN: TR33 0006 1005 1978 6457 8413 26.", {"TR33 0006 1005 1978 6457 8413 26"}},
        {DataPattern::iban,
         "tr330006100519786457841326 ile TR330006100519786457841327",
         {"tr330006100519786457841326"}},
        {DataPattern::phone,
         "+90 532 123 45 67, 0 (212) 555 12 34; (0312) 444-55-66",
         {"+90 532 123 45 67", "0 (212) 555 12 34", "(0312) 444-55-66"}},
        {DataPattern::phone,
         "05321234567 0090 216 123 45 67 0132 123 45 67 90 532 123 45 67",
         {"05321234567", "0090 216 123 45 67"}},
        {DataPattern::email, "Yazın: ahmet.yilmaz@ornek.com.tr. Ya da a@b, x@y.z", {"ahmet.yilmaz@ornek.com.tr"}},
        {DataPattern::card,
         "4111 1111 1111 1111 ve 4111-1111-1111-1112 ve 5500000000000004",
         {"4111 1111 1111 1111", "5500000000000004"}},
        {DataPattern::date,
         "05.03.2024, 5/3/2024, 05-03-24, 2024-03-05, 5 Mart 2024, 29 ŞUBAT 2024",
         {"05.03.2024", "5/3/2024", "05-03-24", "2024-03-05", "5 Mart 2024", "29 ŞUBAT 2024"}},
        {DataPattern::date, "31.02.2024 29.02.2023 05.03/2024 13.13.2020 30 Şubat 2024", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.pattern, c.text), c.hits) << pattern_label(c.pattern) << ": " << c.text;
}

TEST(PersonalData, FindsTheValidNumbersOfADocumentAlsoAcrossALineEndAndBlacksThemOut) {
    mu::Document doc = test::personal_data_document();
    RedactQuery query;
    query.patterns = {DataPattern::tckn, DataPattern::iban};
    const std::vector<Finding> findings = find_redactable(doc, query);
    std::vector<std::string> texts;
    for (const Finding& f : findings)
        texts.push_back(f.text);
    // The second number is broken across a line end, and its text joins the halves with one space.
    EXPECT_EQ(texts, (std::vector<std::string>{"10000000146", "1000000 0146", "TR33 0006 1005 1978 6457 8413 26"}));
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[1].boxes.size(), 2u);  // one box on each line
    EXPECT_EQ(findings[0].context, "TC: 10000000146 gecerli TC: 12345678901…");

    redact_findings(doc, findings);
    const std::string after = test::page_text(doc, 0);
    // The broken number is looked for as two halves, so that one half left behind is caught.
    for (const char* gone : {"10000000146", "1000000", "0146", "8413 26"})
        EXPECT_EQ(after.find(gone), std::string::npos) << gone;
    // The phone number stays because the query did not ask for phones, and 12345678901 because its
    // check digits are wrong.
    for (const char* kept : {"gecerli", "12345678901", "Bolunmus", "devam", "8413 27", "0532 123 45 67", "dogru"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

TEST(PersonalData, TextIsFoundWithTurkishCaseFoldingAsWholeWordsOrInsideWords) {
    mu::Document doc = test::personal_data_document();
    RedactQuery words;
    words.texts = {"GEÇERLI", "(devam),", "yilmaz"};
    std::vector<std::string> whole;
    for (const Finding& f : find_redactable(doc, words))
        whole.push_back(f.text);
    // "gecerli" has no ç; in the address, "yilmaz" stands between punctuation, as a word does.
    EXPECT_EQ(whole, (std::vector<std::string>{"devam", "yilmaz"}));

    // Hits carry the page's spelling, so the query ECERL comes back as "ecerl".
    words.texts = {"ECERL", "yilmaz@ornek"};
    words.whole_words = false;
    std::vector<std::string> inside;
    for (const Finding& f : find_redactable(doc, words))
        inside.push_back(f.text);
    EXPECT_EQ(inside, (std::vector<std::string>{"ecerl", "yilmaz@ornek"}));
}

}  // namespace
}  // namespace velumo::engine
