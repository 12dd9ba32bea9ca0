// What writing OUT keeps and refuses, checked from outside with qpdf, poppler and stat: a
// protected file's own encryption, the form display of a form filled elsewhere, the file a link
// names and its mode, and targets that are not files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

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
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

// Every way a command writes a file, each a command that writes that way: a changed document, a
// new one (also new-blank, from-images), each export, printing and signing.
std::vector<std::vector<std::string>> writing_commands(const std::string& input) {
    const std::string cert = (test::shared_dir() / "fixtures-tr/certs/imza-selfsigned-bos-sifre.p12").string();
    return {{"rotate", input, "--delta", "90"},
            {"extract", input, "--ranges", "1"},
            {"export-png", input, "--page", "1"},
            {"export-docx", input},
            {"export-text", input},
            {"print-pdf", input},
            {"sign", input, "--cert", cert}};
}

TEST(Saving, TargetsThatAreNotFilesAreRefusedUntouched) {
    test::Scratch scratch;
    fs::create_directories(scratch.dir() / "klasor");
    fs::create_symlink(scratch.dir() / "klasor", scratch.dir() / "klasore-bag");
    ASSERT_EQ(::mkfifo(scratch("kanal").c_str(), 0600), 0);
    const std::string input = (test::shared_dir() / "corpus/text/latex-minimal.pdf").string();
    std::map<std::string, bool> beside_devices;  // what an export appending its extension would make
    for (const char* name : {"/dev/null.png", "/dev/null.docx"})
        beside_devices[name] = fs::exists(name);
    // A device, a folder, a link to one, a pipe and no name at all (the others: tests/core).
    for (const std::string& target :
         {std::string("/dev/null"), scratch("klasor"), scratch("klasore-bag"), scratch("kanal"), std::string("")}) {
        struct stat before {};
        const bool exists = ::stat(target.c_str(), &before) == 0;
        for (std::vector<std::string> command : writing_commands(input)) {
            command.insert(command.end(), {"-o", target});
            const auto r = cli(command, {{"VELUMO_CERT_PASSWORD", ""}});
            SCOPED_TRACE(command[0] + " -o '" + target + "': " + r.err);
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(r.err.starts_with("Hedef ") || r.err.starts_with("Kaydedilecek dosyanın adı boş."));
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
            struct stat after {};
            ASSERT_EQ(::stat(target.c_str(), &after) == 0, exists);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
    EXPECT_TRUE(fs::is_empty(scratch.dir() / "klasor"));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir()), fs::directory_iterator()), 3);
    for (const auto& [beside, existed] : beside_devices)
        EXPECT_EQ(fs::exists(beside), existed) << beside;
}

TEST(Saving, WritesThroughALinkKeepingTheModeAndNeverFollowsAPlantedOne) {
    for (std::vector<std::string> command : writing_commands(test::fixture("lo-rapor.pdf"))) {
        SCOPED_TRACE(command[0]);
        test::Scratch scratch;
        // The name OUT ends in as the command writes it, so that the link is the file written.
        const std::string extension = command[0] == "export-png"    ? ".png"
                                      : command[0] == "export-docx" ? ".docx"
                                                                    : ".pdf";
        const fs::path real = scratch.dir() / ("gizli" + extension);
        std::ofstream(real) << "eski";
        ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
        fs::create_symlink(real, scratch.dir() / ("kisayol" + extension));
        const fs::path victim = scratch.dir() / "kurban.txt";
        std::ofstream(victim) << "dokunma";
        fs::create_symlink(victim, real.string() + ".melvadoc.tmp");  // the temporary's name once

        command.insert(command.end(), {"-o", scratch("kisayol" + extension)});
        const auto r = cli(command, {{"VELUMO_CERT_PASSWORD", ""}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(scratch.dir() / ("kisayol" + extension)));
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_GT(st.st_size, 4);  // the new content, not the old
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "dokunma");
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir()), fs::directory_iterator()), 4);
    }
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
