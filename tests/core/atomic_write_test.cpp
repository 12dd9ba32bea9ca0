#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    auto dir = test::scratch_dir();
    auto target = dir / "belge.pdf";
    std::ofstream(target) << "eski";
    write_file_atomically(target, mu::Bytes{'y', 'e', 'n', 'i'});
    EXPECT_EQ(read(target), "yeni");
    EXPECT_FALSE(std::filesystem::exists(dir / "belge.pdf.melvadoc.tmp"));
}

TEST(AtomicWrite, FailureLeavesTheTargetUntouched) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    auto dir = test::scratch_dir();
    auto target = dir / "belge.pdf";
    std::ofstream(target) << "eski";
    chmod(dir.c_str(), 0555);
    EXPECT_THROW(write_file_atomically(target, mu::Bytes{'y'}), Failure);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(read(target), "eski");
    EXPECT_FALSE(std::filesystem::exists(dir / "belge.pdf.melvadoc.tmp"));
}

TEST(AtomicWrite, FailedRenameRemovesTheTemporaryFile) {
    auto dir = test::scratch_dir();
    auto target = dir / "klasor";  // a non-empty folder cannot be replaced by a file
    std::filesystem::create_directories(target / "icerik");
    EXPECT_THROW(write_file_atomically(target, mu::Bytes{'y'}), Failure);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "klasor.melvadoc.tmp"));
}

}  // namespace
}  // namespace velumo
