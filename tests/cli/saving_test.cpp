// What writing OUT keeps and refuses, checked from outside with qpdf, poppler and stat: a
// protected file's own encryption, the form display of a form filled elsewhere, the file a link
// names and its mode, and targets that are not files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "outside_readers.h"
#include "support/crafted_pdfs.h"

namespace velumo {
namespace {

namespace fs = std::filesystem;
using test::cli;

std::string qpdf_encryption(const std::string& file, const std::string& password) {
    return test::run_process("qpdf", {"--show-encryption", "--password=" + password, file}).out;
}

void write_bytes(const fs::path& path, const mu::Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(Saving, AProtectedFileKeepsItsOwnEncryption) {
    struct Case {
        std::string file;
        std::string opened_with;             // empty: opens without asking
        std::string owner;                   // given where the owner restricts changes; empty: unknown
        std::vector<std::string> passwords;  // each opens the output as it opens the input
        bool changeable = true;              // false: the owner's restrictions allow extracting only
    };
    const std::string corpus = (test::shared_dir() / "corpus/encrypted/").string();
    const Case cases[] = {
        {corpus + "rc4-40-user-owner.pdf", "user", "owner", {"user", "owner"}},
        {corpus + "lo-rc4-128-user.pdf", "permissionpassword", "", {"openpassword", "permissionpassword"}},
        {corpus + "aes256-r6-user-owner.pdf", "owner", "", {"user", "owner"}},
        {corpus + "aes256-r6-qpdf.pdf", "view", "master", {"view", "master"}},  // restricted permissions
        {test::fixture("enc-aes256-kullanici-sahip.pdf"), "kullanici", "", {"kullanici", "sahip"}},
        // Owner passwords only: no opening password, restrictions that stay.
        {test::fixture("enc-aes256-sadece-sahip.pdf"), "", "sahip", {"", "sahip"}},
        {corpus + "owner-aes128-word-nocopy.pdf", "", "", {""}, false},
    };
    test::Scratch scratch;
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> commands = {{"extract", c.file, "--ranges", "1"}};
        if (c.changeable)
            commands.push_back({"rotate", c.file, "--delta", "90"});
        for (std::vector<std::string> command : commands) {
            const std::string out = scratch("cikti.pdf");
            command.insert(command.end(), {"-o", out});
            const auto r = cli(command, {{"VELUMO_PASSWORD", c.opened_with}, {"VELUMO_OWNER_PASSWORD", c.owner}});
            ASSERT_EQ(r.exit_code, 0) << c.file << " " << command[0] << ": " << r.err;
            for (const std::string& password : c.passwords) {
                // Same method, permissions and passwords as the input, as qpdf reports them.
                EXPECT_EQ(qpdf_encryption(out, password), qpdf_encryption(c.file, password))
                    << c.file << " " << command[0] << " " << password;
                test::expect_qpdf_clean(out, password);
            }
        }
    }
}

TEST(Saving, TargetsThatAreNotFilesAreRefusedUntouched) {
    test::Scratch scratch;
    fs::create_directories(scratch.dir() / "klasor");
    const std::string input = test::fixture("lo-rapor.pdf");
    for (const std::string& target : {std::string("/dev/full"), scratch("klasor")}) {
        struct stat before {}, after {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const auto r = cli({"rotate", input, "--delta", "90", "-o", target});
        EXPECT_EQ(r.exit_code, 1) << target;
        EXPECT_EQ(r.err.rfind("Hedef ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << target;
        EXPECT_EQ(after.st_mode, before.st_mode) << target;
    }
    EXPECT_TRUE(fs::is_empty(scratch.dir() / "klasor"));
}

TEST(Saving, WritesThroughALinkKeepingTheModeAndNeverFollowsAPlantedOne) {
    test::Scratch scratch;
    const fs::path real = scratch.dir() / "gizli.pdf";
    fs::copy_file(test::fixture("lo-rapor.pdf"), real);
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    fs::create_symlink(real, scratch.dir() / "kisayol.pdf");
    const fs::path victim = scratch.dir() / "kurban.txt";
    std::ofstream(victim) << "dokunma";
    fs::create_symlink(victim, real.string() + ".melvadoc.tmp");  // the temporary's name once

    const auto r = cli({"rotate", real.string(), "--delta", "90", "-o", scratch("kisayol.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(scratch.dir() / "kisayol.pdf"));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(test::poppler_text(real.string(), 1), "");
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "dokunma");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir()), fs::directory_iterator()), 4);
}

// The fixture's form was filled by another program: a field's appearance still shows its old
// value, so readers show the new one only while /NeedAppearances asks them to draw it afresh.
TEST(Saving, AFormFilledElsewhereStillShowsItsValuesAfterEveryCommand) {
    test::Scratch scratch;
    const std::string input = scratch("form.pdf");
    write_bytes(input, test::document_with_a_secret_page());
    ASSERT_NE(test::poppler_text(input, 1).find("ACIKDEGER"), std::string::npos);
    const std::string secret_field = std::to_string(test::kSecretFieldXref);
    const std::vector<std::vector<std::string>> commands = {
        {"rotate", "--delta", "90"},
        {"delete-pages", "--pages", "2"},
        {"insert-blank", "--page", "1"},
        {"duplicate", "--page", "1"},
        {"reorder", "--order", "1,3,2"},
        {"crop", "--page", "1", "--rect", "0,0,290,290"},
        {"extract", "--ranges", "1"},
        {"note", "--page", "1", "--at", "250,20", "--text", "Not"},
        {"highlight", "--page", "1", "--rect", "15,40,150,55"},
        {"text-box", "--page", "1", "--rect", "150,200,290,230", "--text", "Kutu"},
        {"add-field", "--page", "1", "--rect", "150,240,290,260"},
        {"set-field", "--page", "2", "--xref", secret_field, "--value", "Yeni"},
        {"redact", "--page", "1", "--rect", "200,40,290,55"},
        {"replace-paragraph", "--page", "1", "--at", "30,45", "--text", "Yeni satir"},
    };
    for (std::vector<std::string> command : commands) {
        const std::string out = scratch("cikti.pdf");
        command.insert(command.begin() + 1, input);
        command.insert(command.end(), {"-o", out});
        const auto r = cli(command);
        ASSERT_EQ(r.exit_code, 0) << command[0] << ": " << r.err;
        const std::string shown = test::poppler_text(out, 1);
        EXPECT_NE(shown.find("ACIKDEGER"), std::string::npos) << command[0];
        EXPECT_EQ(shown.find("ESKIDEGER"), std::string::npos) << command[0];
    }
}

}  // namespace
}  // namespace velumo
