/*
 * Pins down the form in which texts are compared loosely: loose folds case and makes I, İ, ı and i
 * one letter, and loose_token also strips punctuation from the ends.
 */
#include <gtest/gtest.h>

#include "engine/base/loose_text.h"

namespace velumo::engine {
namespace {

TEST(LooseText, TheFourIsCompareEqualAndCaseIsFoldedFully) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"IŞIK", "işik"},
        {"ışık", "işik"},
        {"işik", "işik"},
        {"İSTANBUL", "istanbul"},
        {"Iğdır", "iğdir"},
        {"ÇANAKKALE", "çanakkale"},
        {"MÜDÜRLÜĞÜ", "müdürlüğü"},
        {"Straße", "strasse"},
        {"ﬁyat", "fiyat"},
        {"ΣΑΣ", "σασ"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loose(c.text), c.folded) << c.text;
    // Plain Unicode folding turns İ into i and U+0307, the bytes CC 87 in UTF-8. Left in, that
    // mark would keep İ from matching i.
    EXPECT_EQ(loose("İ").find("\xCC\x87"), std::string::npos);  // no combining dot above
}

TEST(LooseText, TokensLoseSurroundingPunctuationAndQuotes) {
    struct Case {
        const char* text;
        const char* token;
    };
    // Only the ends are stripped: the hyphen in e-posta and the dot in 3.640 stay, while a text of
    // dots alone becomes empty.
    const Case cases[] = {
        {"«İstanbul»,", "istanbul"}, {"(IĞDIR)", "iğdir"}, {"“Kış”.", "kiş"},
        {"‘ılık’;", "ilik"},         {"[a]!?", "a"},       {"\"x'\":", "x"},
        {"e-posta", "e-posta"},      {"...", ""},          {"3.640", "3.640"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loose_token(c.text), c.token) << c.text;
}

}  // namespace
}  // namespace velumo::engine
