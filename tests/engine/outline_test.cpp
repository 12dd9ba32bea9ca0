/*
 * Checks that read_outline gives usable entries for a real file and refuses outlines nested deeper
 * than 100 levels. The nested files are built in memory, with the limit tested from both sides.
 */
#include <gtest/gtest.h>

#include "engine/document/outline.h"
#include "support/failure_of.h"
#include "support/hostile_files.h"
#include "support/test_paths.h"

namespace velumo::engine {
namespace {

TEST(Outline, ReadsTheHeadingsOfARealDocument) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    auto outline = read_outline(doc);
    ASSERT_EQ(outline.size(), 4u);
    for (const auto& entry : outline) {
        EXPECT_GE(entry.level, 1);
        EXPECT_GE(entry.page, 1);
        EXPECT_LE(entry.page, 2);
        EXPECT_FALSE(entry.title.empty());
    }
}

// MuPDF reads outlines recursively: 60,000 levels overflow its stack, so they are not followed.
TEST(Outline, AnOutlineNestedTooDeepIsRefusedWithoutFollowingIt) {
    const std::string refused = "Yer imleri okunamadı: 100 düzeyden derin iç içe geçmişler.";
    // 100 is the deepest outline still read and 101 the first refused, which pins the limit
    // exactly; 60,000 shows that the refusal comes before any deep recursion.
    for (const auto& [levels, read] : std::vector<std::pair<int, bool>>{{100, true}, {101, false}, {60'000, false}}) {
        const auto file = test::deep_outline(levels);
        mu::Document doc = mu::Document::open_bytes(mu::Bytes(file.bytes.begin(), file.bytes.end()));
        if (read) {
            const auto entries = read_outline(doc);
            // One entry is expected per level, so the last of the 100 entries must sit at level
            // 100.
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(levels));
            EXPECT_EQ(entries.back().level, levels);
            EXPECT_EQ(entries.back().page, 1);
        } else {
            EXPECT_EQ(test::failure_of([&] { read_outline(doc); }), refused) << levels;
        }
    }
}

}  // namespace
}  // namespace velumo::engine
