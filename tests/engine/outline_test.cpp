#include <gtest/gtest.h>

#include "engine/outline.h"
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

}  // namespace
}  // namespace velumo::engine
