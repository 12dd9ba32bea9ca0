/*
 * Checks where the program looks for its root folder, font, icon and legal texts, and that the web
 * addresses share one base. The tests use the real source tree, a scratch folder named in
 * VELUMO_ROOT through RootOverride, or, for the order of fonts, an invented root with a function
 * that says which files exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "core/brand.h"
#include "core/paths.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

using paths::Path;

// The root is overridden for as long as this object lives, so it must outlive the path calls it is
// meant for. The destructor removes the variable, and later tests find the root by themselves
// again.
struct RootOverride {
    explicit RootOverride(const Path& root) { setenv("VELUMO_ROOT", root.c_str(), 1); }
    ~RootOverride() { unsetenv("VELUMO_ROOT"); }
};

void touch(const Path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

TEST(Paths, RootOfTheSourceTreeIsFoundFromTheBuildFolder) {
    // canonical resolves links and "..", so two spellings of one folder compare equal.
    EXPECT_EQ(std::filesystem::canonical(paths::project_root()), std::filesystem::canonical(test::source_dir()));
    EXPECT_EQ(paths::font_file(), paths::project_root() / "assets/fonts/NotoSans-Regular.ttf");
    EXPECT_TRUE(std::filesystem::exists(paths::font_file()));
}

TEST(Paths, LocationsHangOffTheRoot) {
    Path root = test::scratch_dir();
    RootOverride override(root);
    EXPECT_EQ(paths::project_root(), root);
    EXPECT_EQ(paths::ocr_home(), root / "assets/ocr");
    EXPECT_EQ(paths::source_dir(), root / "src");
    EXPECT_EQ(paths::license_file(), root / "LISANS.txt");
    EXPECT_EQ(paths::terms_file(), root / "KOSULLAR.txt");
}

TEST(Paths, IconPrefersIconPngThenTheLargeOne) {
    Path root = test::scratch_dir();
    RootOverride override(root);
    // With no icon at all the preferred path is still returned, so a caller cannot take the result
    // as proof that the file exists.
    EXPECT_EQ(paths::icon_file(), root / "assets/icon.png");  // neither exists
    touch(root / "assets/icon-1024.png");
    EXPECT_EQ(paths::icon_file(), root / "assets/icon-1024.png");
    touch(root / "assets/icon.png");
    EXPECT_EQ(paths::icon_file(), root / "assets/icon.png");
}

TEST(Paths, FontFallsBackInItsFixedOrder) {
    const Path root = "/kök";
    const Path own = root / "assets/fonts/NotoSans-Regular.ttf";
    struct Case {
        std::set<Path> existing;
        Path expected;
    };
    const Case cases[] = {
        {{own, "/System/Library/Fonts/Supplemental/Arial.ttf"}, own},
        {{"/System/Library/Fonts/Supplemental/Arial.ttf", "/Library/Fonts/Arial.ttf"},
         "/System/Library/Fonts/Supplemental/Arial.ttf"},
        {{"C:/Windows/Fonts/arial.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
         "C:/Windows/Fonts/arial.ttf"},
        {{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {{}, own},  // nothing at all: the resource font's path, which does not exist
    };
    for (const Case& c : cases) {
        // The lookup asks this function instead of the disk, so the result does not depend on the
        // fonts installed. When both Liberation and DejaVu exist, DejaVu is expected.
        Path found = paths::font_file(root, [&](const Path& p) { return c.existing.count(p) != 0; });
        EXPECT_EQ(found, c.expected);
    }
}

TEST(Brand, WebPagesHangOffTheSiteAddress) {
    // The constants become strings so that their characters are joined and compared.
    EXPECT_EQ(std::string(brand::HELP_URL), std::string(brand::SITE_URL) + "/yardim");
    EXPECT_EQ(std::string(brand::TERMS_URL), std::string(brand::SITE_URL) + "/kosullar");
    EXPECT_EQ(std::string(brand::DOWNLOAD_URL), std::string(brand::SITE_URL) + "/indir");
}

}  // namespace
}  // namespace velumo
