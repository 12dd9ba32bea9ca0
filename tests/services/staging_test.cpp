/*
 * Checks the private folder where a PDF is placed before a mail program takes it. A title is
 * turned into a file name, the folder is found or made, and the bytes are written there with
 * rights for the user alone. The tests work on the real folder of the current user and remove or
 * replace it, so they cannot run side by side on one account.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/errors.h"
#include "services/staging.h"

namespace velumo::services {
namespace {

TEST(CleanFileName, KeepsLettersDigitsAndFourMarksOnly) {
    // Besides letters and digits, space, dot, hyphen and underscore stay; each other character
    // becomes one underscore. The ending is added unless the name already has it in either case,
    // so ".." becomes "...pdf" while "PDF" is left alone.
    const std::pair<QString, QString> cases[] = {
        {"Teklif: Mart 2024?.pdf", "Teklif_ Mart 2024_.pdf"},
        {"rapor", "rapor.pdf"},
        {"???", "___.pdf"},
        {"", "belge.pdf"},
        {"   ", "belge.pdf"},
        {"  Özet çalışma-1_İğdır.PDF ", "Özet çalışma-1_İğdır.PDF"},
        {"S\u0327irket", "Şirket.pdf"},  // decomposed, as macOS writes names
        {"../../etc/passwd", ".._.._etc_passwd.pdf"},
        {"..", "...pdf"},
        {"a\\b\tc\nd", "a_b_c_d.pdf"},
        {"rapor.pdf.exe", "rapor.pdf.exe.pdf"},
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(clean_file_name(name), cleaned) << name.toStdString();
}

namespace fs = std::filesystem;

// Looks at the entry itself and does not follow a link, so a link cannot borrow the rights of its
// target.
fs::perms permissions(const fs::path& path) { return fs::symlink_status(path).permissions(); }

TEST(StagePdf, WritesIntoTheStagingFolderAndReplacesAFileOfTheSameName) {
    const auto folder = staging_dir();
    EXPECT_EQ(folder, fs::temp_directory_path() / ("VelumoPro-posta-" + std::to_string(::geteuid())));
    const auto first = stage_pdf({'%', 'P', 'D', 'F', '1'}, "Teklif: Mart");
    EXPECT_EQ(first, folder / "Teklif_ Mart.pdf");
    // The second content is shorter than the first, so leftover bytes would show if the old file
    // were overwritten without being cut.
    const auto second = stage_pdf({'2'}, "Teklif: Mart");
    EXPECT_EQ(second, first);
    QFile file(QString::fromStdString(second.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "2");
    EXPECT_EQ(stage_pdf({'3'}).filename(), "belge.pdf");
}

// Nobody else may read, replace or link a copy before the mail program takes it.
TEST(StagePdf, TheFolderAndItsCopiesAreTheUsersAlone) {
    fs::remove_all(staging_dir());
    fs::create_directory(staging_dir());
    // The folder starts out readable by others, so stage_pdf has to tighten one that already
    // exists.
    fs::permissions(staging_dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                       fs::perms::group_exec | fs::perms::others_exec);
    // This mask would let others read a new file created with the usual mode. The owner-only
    // rights checked below must therefore come from stage_pdf. The mask belongs to the whole
    // process and is restored at once.
    const mode_t mask = ::umask(022);
    const auto staged = stage_pdf({'x'}, "ozel");
    ::umask(mask);
    EXPECT_EQ(permissions(staging_dir()), fs::perms::owner_all);
    EXPECT_EQ(permissions(staged), fs::perms::owner_read | fs::perms::owner_write);

    // The desktop's runtime folder is used when it is the user's private one.
    QTemporaryDir runtime;
    fs::permissions(runtime.path().toStdString(), fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const auto private_one = staging_dir();
    // One extra right for others is enough to make the runtime folder unfit, and the usual
    // temporary place is used instead.
    fs::permissions(runtime.path().toStdString(), fs::perms::owner_all | fs::perms::others_exec);
    const auto open_one = staging_dir();
    // Unset before the checks, so that the last staging_dir() call gives the temporary place to
    // compare with.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(private_one, fs::path(runtime.path().toStdString()) / "VelumoPro-posta");
    EXPECT_EQ(permissions(private_one), fs::perms::owner_all);
    EXPECT_EQ(open_one, staging_dir());
}

// A link or file someone planted under the folder's name in the shared temporary folder.
TEST(StagePdf, AnythingButTheUsersOwnFolderIsRefused) {
    // Asked for once and kept, because staging_dir() makes the folder itself and would meet the
    // planted link if called again.
    const fs::path place = staging_dir();
    fs::remove_all(place);
    const fs::path elsewhere = fs::temp_directory_path() / "baskasi";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, place);
    EXPECT_THROW(stage_pdf({'x'}, "ozel"), Failure);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(place);
    // Giving a folder to another user needs root, so the second half runs only then.
    if (::geteuid() == 0) {
        fs::create_directory(place);
        ASSERT_EQ(::chown(place.c_str(), 1, 1), 0);
        EXPECT_THROW(stage_pdf({'x'}, "ozel"), Failure);
        EXPECT_TRUE(fs::is_empty(place));
    }
    // Clears the foreign folder away; otherwise later tests would be refused as well.
    fs::remove_all(place);
}

TEST(StagePdf, MakesTheFolderAgainWhenItWasRemoved) {
    std::filesystem::remove_all(staging_dir());
    EXPECT_TRUE(std::filesystem::is_regular_file(stage_pdf({'x'}, "yeni")));
}

}  // namespace
}  // namespace velumo::services
