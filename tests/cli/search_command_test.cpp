/*
 * Runs the search command as a child process on a PDF fixture and checks its printed lines: how
 * many there are, their leading page and box fields, and what punctuation or an absent word in the
 * query does to them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

std::vector<std::string> hit_lines(const std::string& fixture, const std::string& query) {
    auto r = test::run_process(VELUMO_CLI, {"search", (test::shared_dir() / "fixtures-tr" / fixture).string(), query});
    // A fatal ASSERT needs a void function, so a failed run is recorded here and its lines are
    // still returned.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

TEST(SearchCommand, PrintsOneHitPerLineWithThePageFromOne) {
    auto lines = hit_lines("lo-rapor.pdf", "İSTANBUL");
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        std::istringstream fields(line);
        int page = 0;
        double x0, y0, x1, y1;
        ASSERT_TRUE(fields >> page >> x0 >> y0 >> x1 >> y1) << line;
        EXPECT_TRUE(page == 1 || page == 2);
        EXPECT_LT(x0, x1);
        EXPECT_LT(y0, y1);
    }
    EXPECT_EQ(hit_lines("lo-rapor.pdf", "(bakınız),").size(), hit_lines("lo-rapor.pdf", "bakınız").size());
    EXPECT_TRUE(hit_lines("lo-rapor.pdf", "bulunmayan-sözcük").empty());
}

}  // namespace
}  // namespace velumo
