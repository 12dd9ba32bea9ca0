/*
 * Checks how parse_ranges turns typed page ranges into zero-based page indexes, and which message
 * a user gets when the text is wrong.
 */
#include <gtest/gtest.h>

#include "engine/base/page_ranges.h"

namespace velumo::engine {
namespace {

// Gives the message of the Failure that was thrown. The fallback text makes a missing failure show
// up as a plain mismatch.
std::string failure_of(const std::string& text, int pages) {
    try {
        parse_ranges(text, pages);
    } catch (const Failure& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(PageRanges, ListsPagesInOrderOfFirstAppearance) {
    struct Case {
        const char* text;
        int pages;
        // Typed pages count from 1 and indexes from 0. For "3, 1-2, 2" the result is 2, 0, 1: the
        // second mention of page 2 adds nothing. A reversed range such as 5-3 is listed upwards,
        // as 2, 3, 4.
        std::vector<int> indexes;
    };
    const Case cases[] = {
        {"3, 1-2, 2", 5, {2, 0, 1}},
        {"5, 1-3", 5, {4, 0, 1, 2}},
        {"5-3", 5, {2, 3, 4}},
        {" 1 - 2 ,, 4 ,", 5, {0, 1, 3}},
        {"2-4, 2", 5, {1, 2, 3}},
        {"007", 7, {6}},
        {"+2", 3, {1}},
        {"\t1-3\n", 3, {0, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_ranges(c.text, c.pages), c.indexes) << c.text;
}

TEST(PageRanges, FailuresCarryTheUsersMessage) {
    struct Case {
        const char* text;
        int pages;
        // A range that runs past the end names the first page that does not exist, so both 2-9 and
        // 9-2 report page 6 of a five-page document.
        const char* message;
    };
    const Case cases[] = {
        {"0", 5, "Sayfa 0 bu belgede yok."},
        {"2-9", 5, "Sayfa 6 bu belgede yok."},
        {"9-2", 5, "Sayfa 6 bu belgede yok."},
        {"1-1000000000", 5, "Sayfa 6 bu belgede yok."},  // checked by its ends, never expanded
        {"2, 7, 0", 5, "Sayfa 7 bu belgede yok."},       // the first failing number wins
        {"123456789012345678901234567890", 5, "Sayfa 123456789012345678901234567890 bu belgede yok."},
        {"00012", 5, "Sayfa 12 bu belgede yok."},
        {"3--2", 5, "Sayfa -2 bu belgede yok."},
        {"1", 0, "Sayfa 1 bu belgede yok."},
        {"", 5, "Sayfa aralığı yazın. Örnek: 1-3, 5"},
        {"  \t ", 5, "Sayfa aralığı yazın. Örnek: 1-3, 5"},
        {" , ,", 5, "Geçerli sayfa seçilmedi."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_of(c.text, c.pages), c.message) << c.text;
}

TEST(PageRanges, APieceThatIsNoNumberFailsBeforeAnyPageIsChecked) {
    // In "9, x" page 9 is already out of range for five pages, yet the message must be about x, so
    // the whole text has to be parsed before pages are checked.
    for (const char* text : {"3-", "-2", "a", "1-2-3", "1 2", "1.5", "9, x", "1,٣"}) {
        std::string message = failure_of(text, 5);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the text after the prefix is left open.
        EXPECT_EQ(message.rfind("Sayfa aralığında geçersiz sayı: ", 0), 0u) << text << ": " << message;
    }
}

}  // namespace
}  // namespace velumo::engine
