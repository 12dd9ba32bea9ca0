/*
 * Checks that exporting a document to PNG writes one numbered file for each page, reports rising
 * progress and passes failures and stops on to the caller. The tests build small documents, export
 * them into scratch folders and judge the outcome by the file names and by the sizes in the PNG
 * headers. The progress callback steers the run: returning true goes on, returning false ends the
 * export with Cancelled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/errors.h"
#include "engine/export/export_png.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Width and height from the PNG header.
std::pair<int, int> png_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // PNG stores the width at byte 16 and the height at byte 20, so 24 bytes are enough. A missing
    // file leaves zeros here, and the size comparison then fails.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto big_endian = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {big_endian(16), big_endian(20)};
}

TEST(ExportPng, PageNamesHaveAtLeastThreeDigits) {
    EXPECT_EQ(png_page_name(1), "sayfa-001.png");
    EXPECT_EQ(png_page_name(12), "sayfa-012.png");
    EXPECT_EQ(png_page_name(999), "sayfa-999.png");
    EXPECT_EQ(png_page_name(1000), "sayfa-1000.png");
}

TEST(ExportPng, AllPagesAreWrittenByTheWorkersWithProgress) {
    const auto dir = test::scratch_dir();
    std::ofstream(dir / "sayfa-003.png") << "eski";
    std::vector<test::PageSpec> pages(12);
    pages[2] = {842, 595, "0 0 1 rg 0 0 842 595 re f"};  // landscape: its own size shows it was replaced
    std::vector<int> reported;
    export_png_all(
        test::make_document(pages), dir,
        [&](int done, int total) {
            EXPECT_EQ(total, 12);
            reported.push_back(done);
            return true;
        },
        2);

    std::set<std::string> expected;
    for (int n = 1; n <= 12; ++n)
        expected.insert(png_page_name(n));
    EXPECT_EQ(names_in(dir), expected);
    EXPECT_EQ(png_size(dir / "sayfa-001.png"), std::make_pair(1190, 1684));
    // Two pixels a point: the landscape page of 842 x 595 becomes 1684 x 1190.
    EXPECT_EQ(png_size(dir / "sayfa-003.png"), std::make_pair(1684, 1190));
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 12);
}

TEST(ExportPng, AWorkersFailureOrAStopReachesTheCaller) {
    const auto dir = test::scratch_dir();
    std::filesystem::create_directory(dir / "sayfa-002.png");  // no file can take this name
    EXPECT_THROW(export_png_all(test::blank_document(4), dir, {}, 2), Failure);

    const auto stopped = test::scratch_dir() / "durdu";
    std::filesystem::create_directory(stopped);
    EXPECT_THROW(export_png_all(
                     test::blank_document(200), stopped, [](int, int) { return false; }, 2),
                 Cancelled);
    // Pages finished before the stop may leave files, so the test asks for fewer than 200 and not
    // for none.
    EXPECT_LT(names_in(stopped).size(), 200u);
}

}  // namespace
}  // namespace velumo::engine
