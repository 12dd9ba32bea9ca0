/*
 * Checks that write_file_atomically either replaces a file whole or leaves what was there. The
 * tests prepare targets in scratch folders, call it, then look at the contents, the lstat data and
 * the names in the folder, where a forgotten temporary file would show. They cover permissions and
 * ownership, symbolic links, targets that are not regular files, and writes that fail. Two of them
 * depend on the user: one needs root, the other needs root or a second group.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// lstat describes a symbolic link itself, not the file it names, so a link that was replaced by a
// file would be noticed.
struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

TEST(AtomicWrite, ReplacesTheTargetKeepingItsPermissionsAndLeavesNothingElse) {
    auto dir = test::scratch_dir();
    auto target = dir / "belge.pdf";
    std::ofstream(target) << "eski";
    // 0600 differs from the 0644 a new file gets below, so the check shows that the mode was
    // carried over.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    write_file_atomically(target, mu::Bytes{'y', 'e', 'n', 'i'});
    EXPECT_EQ(read(target), "yeni");
    EXPECT_EQ(stat_of(target).st_mode & 07777, 0600u);
    EXPECT_EQ(entries(dir), std::set<std::string>{"belge.pdf"});

    // A new file gets the permissions of any new file.
    const mode_t mask = ::umask(022);
    // With the mask 022, 0666 becomes 0644. The mask belongs to the whole process, so it is fixed
    // for this write and put back straight after.
    write_file_atomically(dir / "yeni.pdf", mu::Bytes{'x'});
    ::umask(mask);
    EXPECT_EQ(stat_of(dir / "yeni.pdf").st_mode & 07777, 0644u);
}

TEST(AtomicWrite, KeepsTheOwnerAndGroupOfTheReplacedFileWherePermitted) {
    auto target = test::scratch_dir() / "belge.pdf";
    std::ofstream(target) << "eski";
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (owner == 0) {
        owner = group = 1;  // root may give the file to anyone
    } else {
        // The first call, with size 0, returns the number of groups; the second fills the list.
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        ::getgroups(static_cast<int>(groups.size()), groups.data());
        // A user who is not root may give a file only to a group they belong to. It must differ
        // from the effective group, which a new file could get without any copying.
        auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end())
            GTEST_SKIP() << "the user belongs to one group only";
        group = *other;
    }
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    write_file_atomically(target, mu::Bytes{'y'});
    EXPECT_EQ(stat_of(target).st_uid, owner);
    EXPECT_EQ(stat_of(target).st_gid, group);
}

TEST(AtomicWrite, WritesThroughSymbolicLinksToTheFileTheyNameAndKeepsTheLinks) {
    auto dir = test::scratch_dir();
    fs::create_directories(dir / "asil");
    std::ofstream(dir / "asil/belge.pdf") << "eski";
    ASSERT_EQ(::chmod((dir / "asil/belge.pdf").c_str(), 0640), 0);
    // A relative link is resolved from the folder that holds it, not from the working directory.
    fs::create_symlink("asil/belge.pdf", dir / "kisayol.pdf");    // relative
    fs::create_symlink(dir / "kisayol.pdf", dir / "ikinci.pdf");  // a link to a link
    write_file_atomically(dir / "ikinci.pdf", mu::Bytes{'y', 'e', 'n', 'i'});
    EXPECT_TRUE(fs::is_symlink(dir / "ikinci.pdf"));
    EXPECT_TRUE(fs::is_symlink(dir / "kisayol.pdf"));
    EXPECT_EQ(read(dir / "asil/belge.pdf"), "yeni");
    EXPECT_EQ(stat_of(dir / "asil/belge.pdf").st_mode & 07777, 0640u);
    // Neither the real file's folder nor its listing may keep a trace of the temporary file.
    EXPECT_EQ(entries(dir / "asil"), std::set<std::string>{"belge.pdf"});

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("asil/yeni.pdf", dir / "bos.pdf");
    write_file_atomically(dir / "bos.pdf", mu::Bytes{'x'});
    EXPECT_TRUE(fs::is_symlink(dir / "bos.pdf"));
    EXPECT_EQ(read(dir / "asil/yeni.pdf"), "x");
}

TEST(AtomicWrite, AnotherUsersLinkIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    auto dir = test::scratch_dir();
    auto victim = dir / "kurban.txt";
    std::ofstream(victim) << "dokunma";
    fs::create_symlink(victim, dir / "belge.pdf");
    // lchown changes the owner of the link; chown would follow it and change the victim.
    ASSERT_EQ(::lchown((dir / "belge.pdf").c_str(), 1, 1), 0);
    EXPECT_THROW(write_file_atomically(dir / "belge.pdf", mu::Bytes{'y'}), Failure);
    EXPECT_EQ(read(victim), "dokunma");
    EXPECT_TRUE(fs::is_symlink(dir / "belge.pdf"));
}

TEST(AtomicWrite, ALinkPlantedAtAFormerTemporaryNameIsNeverFollowed) {
    auto dir = test::scratch_dir();
    auto victim = dir / "kurban.txt";
    std::ofstream(victim) << "dokunma";
    fs::create_symlink(victim, dir / "belge.pdf.melvadoc.tmp");
    fs::create_symlink(victim, dir / ".belge.pdf.melvadoc.tmp");
    write_file_atomically(dir / "belge.pdf", mu::Bytes{'y'});
    EXPECT_EQ(read(victim), "dokunma");
    EXPECT_EQ(read(dir / "belge.pdf"), "y");
    // The victim, the two planted links and the new file. The victim's unchanged text shows that
    // nothing was written through either link.
    EXPECT_EQ(entries(dir).size(), 4u);
}

TEST(AtomicWrite, TargetsThatAreNotRegularFilesAreRefusedUntouched) {
    auto dir = test::scratch_dir();
    fs::create_directories(dir / "klasor");
    ASSERT_EQ(::mkfifo((dir / "kanal").c_str(), 0600), 0);
    fs::create_symlink(dir / "klasor", dir / "klasore-bag");
    struct Case {
        fs::path target;
        const char* message;
    };
    const Case cases[] = {
        {dir / "klasor", "Hedef bir klasör"},
        {dir / "klasore-bag", "Hedef bir klasör"},
        {dir / "kanal", "Hedef normal bir dosya değil"},
        {"/dev/full", "Hedef normal bir dosya değil"},
    };
    for (const Case& c : cases) {
        // The inode number and mode are taken before and after: a rename over the target would
        // change the inode even if the mode stayed the same.
        const struct stat before = stat_of(c.target);
        try {
            write_file_atomically(c.target, mu::Bytes{'y'});
            ADD_FAILURE() << c.target << " was written";
        } catch (const Failure& e) {
            // Only the start of the message is compared, so that it may go on after these words.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        const struct stat after = stat_of(c.target);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.target;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.target;
    }
    EXPECT_EQ(entries(dir), (std::set<std::string>{"klasor", "kanal", "klasore-bag"}));
}

// The user reads the folder and the reason in Turkish; the temporary's name and the system's own
// (English) words are the detail, for the standard error stream.
TEST(AtomicWrite, AFolderThatCannotTakeTheFileIsNamedInTurkish) {
    const auto dir = test::scratch_dir();
    std::ofstream(dir / "dosya") << "bir dosya, klasör değil";
    struct Case {
        fs::path target;
        std::string message;
        std::string detail_part;
    };
    // The first parent folder does not exist, the second is a regular file. The system reports
    // these as different errors, but the user is told "klasör yok" for both.
    const Case cases[] = {
        {dir / "yok" / "belge.pdf", "Klasöre yazılamıyor: " + (dir / "yok").string() + " (klasör yok)",
         ".melvadoc.tmp (No such file or directory)"},
        {dir / "dosya" / "belge.pdf",
         "Dosyaya ulaşılamadı: " + (dir / "dosya" / "belge.pdf").string() + " (klasör yok)", "(Not a directory)"},
    };
    for (const Case& c : cases) {
        try {
            write_file_atomically(c.target, mu::Bytes{'y'});
            ADD_FAILURE() << c.target << " was written";
        } catch (const Failure& e) {
            // The message must match whole. The detail is searched for a part only.
            EXPECT_EQ(e.what(), c.message);
            EXPECT_NE(e.detail().find(c.detail_part), std::string::npos) << e.detail();
        }
    }
}

TEST(AtomicWrite, AWriteThatFailsHalfwayLeavesTheTargetAndNoTemporaryFile) {
    auto dir = test::scratch_dir();
    auto target = dir / "belge.pdf";
    std::ofstream(target) << "eski";
    // A file size limit makes the write fail after the temporary file has been made.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, which lets a process without privileges raise it again.
    small.rlim_cur = 100;
    // SIGXFSZ ends the process by default. It has to be ignored before the limit drops, so that
    // the oversized write returns an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 10,000 bytes pass the limit of 100, so the failure comes during the write. The limit and
    // handler are restored before the checks, since they hold for the whole process.
    EXPECT_THROW(write_file_atomically(target, mu::Bytes(10'000, 'y')), Failure);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(read(target), "eski");
    EXPECT_EQ(entries(dir), std::set<std::string>{"belge.pdf"});
}

}  // namespace
}  // namespace velumo
