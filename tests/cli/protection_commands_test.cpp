/*
 * Runs protect, unprotect and set-metadata, and the commands that an owner's permissions can
 * block, then has qpdf and poppler report on the results. Passwords travel in environment
 * variables: the two VELUMO_NEW_ ones set a file's passwords, while VELUMO_PASSWORD and
 * VELUMO_OWNER_PASSWORD open a file that has them. The tests tell two failures apart: exit code 1
 * with a message on stderr for a password or permission refusal, and 2 for a bad command line.
 * Small helpers turn the tools' output into text or fields that can be compared before and after a
 * command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

// The letters ş, Ğ and İ do not exist in Latin-1, so a password squeezed through that encoding
// would not open the file elsewhere. The two passwords differ, which lets qpdf's report show which
// of them opened it.
const std::string USER = "şifreĞİ";
const std::string OWNER = "sahipŞç";

// qpdf's report of the file's encryption, opened with the password given.
std::string encryption_report(const std::string& file, const std::string& password) {
    // A failed run is recorded by the EXPECT below but does not stop the caller, which goes on
    // with whatever was printed. An empty password serves files that open without one.
    const test::ProcessResult r = test::run_process("qpdf", {"--password=" + password, "--show-encryption", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// pdfinfo's fields, "Title" -> "Çalışma ...", opened with the user password given.
std::map<std::string, std::string> pdfinfo(const std::string& file, const std::vector<std::string>& password = {}) {
    // The password is an option with its value, such as {"-upw", USER}, and goes ahead of the file
    // name.
    std::vector<std::string> args = password;
    args.push_back(file);
    const test::ProcessResult r = test::run_process("pdfinfo", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::string> fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Only the first colon splits the line, so a value with colons of its own, such as the
        // time in a date, stays whole.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Skips the padding that lines up the values. A field with nothing after the colon gives
        // npos, which substr would answer with an exception, so it is stored as empty.
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// /P as MuPDF writes it: the permission bits with the bits the standard reserves as 1.
TEST(ProtectCommand, Aes256WithThePermissionsChosen) {
    test::Scratch scratch;
    struct Case {
        std::vector<std::string> allow;
        const char* p;
        const char* print;
        const char* copy;
        const char* modify;
    };
    // An absent --allow is not the same as an empty one: the default still permits printing and
    // copying. The numbers add up from -4, where all is allowed: withholding edit clears 8 + 32 +
    // 256 + 1024 = 1320 and gives -1324; withholding print (4 + 2048) and copy (16) clears 2068
    // and gives -2072; withholding all three gives -4 - 1320 - 2068 = -3392.
    const Case cases[] = {
        {{}, "P = -1324", "allowed", "allowed", "not allowed"},
        {{"--allow", ""}, "P = -3392", "not allowed", "not allowed", "not allowed"},
        {{"--allow", "print,copy,edit"}, "P = -4", "allowed", "allowed", "allowed"},
        {{"--allow", "edit"}, "P = -2072", "not allowed", "not allowed", "allowed"},
    };
    for (const Case& c : cases) {
        const std::string out = scratch("protected.pdf");
        std::vector<std::string> args = {"protect", fixture("lo-rapor.pdf"), "-o", out};
        args.insert(args.end(), c.allow.begin(), c.allow.end());
        const test::ProcessResult r = cli(args, {{"VELUMO_NEW_PASSWORD", USER}, {"VELUMO_NEW_OWNER_PASSWORD", OWNER}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string report = encryption_report(out, USER);
        // The newline after the number closes the match, so that "P = -4" cannot be satisfied by a
        // longer number that begins the same way.
        EXPECT_TRUE(contains(report, "R = 6\n" + std::string(c.p) + "\n")) << report;
        EXPECT_TRUE(contains(report, "file encryption method: AESv3")) << report;
        EXPECT_TRUE(contains(report, std::string("print high resolution: ") + c.print)) << report;
        EXPECT_TRUE(contains(report, std::string("extract for any purpose: ") + c.copy)) << report;
        EXPECT_TRUE(contains(report, std::string("modify other: ") + c.modify)) << report;
        // Expected in every row, even where copying is withheld: extraction for accessibility has
        // a permission bit of its own, which no choice here clears.
        EXPECT_TRUE(contains(report, "extract for accessibility: allowed")) << report;
    }
}

// The Turkish passwords open the file in qpdf and poppler; unprotect gives a file without one.
TEST(ProtectCommand, PasswordsOpenInOtherReadersAndUnprotectRemovesThem) {
    test::Scratch scratch;
    const std::string locked = scratch("locked.pdf"), open = scratch("open.pdf");
    ASSERT_EQ(cli({"protect", fixture("chromium-mektup.pdf"), "-o", locked},
                  {{"VELUMO_NEW_PASSWORD", USER}, {"VELUMO_NEW_OWNER_PASSWORD", OWNER}})
                  .exit_code,
              0);
    test::expect_qpdf_clean(locked, USER);
    test::expect_qpdf_clean(locked, OWNER);
    // This is USER with its Turkish letters flattened to ASCII. It must fail, or the letters would
    // have been lost when the password was set.
    EXPECT_NE(test::run_process("qpdf", {"--check", "--password=sifreGI", locked}).exit_code, 0);
    EXPECT_TRUE(contains(encryption_report(locked, OWNER), "Supplied password is owner password"));
    // pdfinfo follows "yes" with the permissions in brackets, so just the first three characters
    // are compared.
    EXPECT_EQ(pdfinfo(locked, {"-upw", USER})["Encrypted"].substr(0, 3), "yes");
    EXPECT_EQ(pdfinfo(locked, {"-opw", OWNER})["Encrypted"].substr(0, 3), "yes");
    EXPECT_NE(test::run_process("pdfinfo", {"-upw", "sifreGI", locked}).exit_code, 0);

    // The opening password does not take the password off: the owner's does.
    const test::ProcessResult user = cli({"unprotect", locked, "-o", open}, {{"VELUMO_PASSWORD", USER}});
    EXPECT_EQ(user.exit_code, 1);
    EXPECT_EQ(user.err,
              "Parolayı değiştirmek için belgenin sahip parolası gerekir: sahip parolasını "
              "VELUMO_OWNER_PASSWORD ortam değişkeniyle verin.\n");
    // The same command with the owner password added; the output name is still free because the
    // refused run came first.
    const test::ProcessResult r =
        cli({"unprotect", locked, "-o", open}, {{"VELUMO_PASSWORD", USER}, {"VELUMO_OWNER_PASSWORD", OWNER}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(pdfinfo(open)["Encrypted"], "no");
    test::expect_qpdf_clean(open);
    EXPECT_TRUE(contains(test::poppler_text(open, 1), "ILGAZ KIRTASİYE"));
}

TEST(ProtectCommand, OwnerDefaultsToTheOpeningPasswordWhichIsRequired) {
    test::Scratch scratch;
    const std::string out = scratch("out.pdf");
    ASSERT_EQ(cli({"protect", fixture("lo-rapor.pdf"), "-o", out}, {{"VELUMO_NEW_PASSWORD", USER}}).exit_code, 0);
    // qpdf recognises the opening password as the owner's, so the one password given fills both
    // roles.
    EXPECT_TRUE(contains(encryption_report(out, USER), "Supplied password is owner password"));

    // Clears the first run's output, so that the last check speaks for the two refused runs alone.
    std::filesystem::remove(out);
    const test::ProcessResult missing =
        cli({"protect", fixture("lo-rapor.pdf"), "-o", out}, {{"VELUMO_NEW_PASSWORD", ""}});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(contains(missing.err, "Açma parolası boş bırakılamaz")) << missing.err;
    // One unknown word spoils the whole list, although "print" is valid, and it counts as a bad
    // command line (2) where the empty password was a refusal (1).
    const test::ProcessResult bad = cli({"protect", fixture("lo-rapor.pdf"), "--allow", "print,annotate", "-o", out},
                                        {{"VELUMO_NEW_PASSWORD", USER}});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

const char* const CHANGES_RESTRICTED =
    "Belge sahibinin izinleri değişikliği kısıtlıyor: sahip parolasını VELUMO_OWNER_PASSWORD ortam değişkeniyle "
    "verin.\n";

// Files whose owner forbids changes, opened with the user password (or none): they are read and
// extracted, never changed, until the owner password is given.
TEST(OwnerRestrictions, ChangesWaitForTheOwnerPassword) {
    // An empty user means the file opens without asking; the owner password is what lifts the
    // restrictions.
    struct Case {
        std::string file;
        std::string user, owner;
    };
    const std::string corpus = (test::shared_dir() / "corpus/encrypted/").string();
    const Case cases[] = {
        {fixture("enc-aes256-sadece-sahip.pdf"), "", "sahip"},
        {corpus + "aes256-r6-qpdf.pdf", "view", "master"},    // everything but assembling
        {corpus + "rc4-40-user-owner.pdf", "user", "owner"},  // revision 2
    };
    test::Scratch scratch;
    for (const Case& c : cases) {
        const std::string out = scratch("cikti.pdf");
        // The previous round ends by writing an unprotected file under this name, which would make
        // the check for an absent output fail.
        std::filesystem::remove(out);
        const std::map<std::string, std::string> user = {{"VELUMO_PASSWORD", c.user}};
        // Starts as a copy of the user's variables, so the two runs of a command differ in the
        // owner password alone.
        std::map<std::string, std::string> owner = user;
        owner["VELUMO_OWNER_PASSWORD"] = c.owner;
        const test::ProcessResult rotated = cli({"rotate", c.file, "--delta", "90", "-o", out}, user);
        EXPECT_EQ(rotated.exit_code, 1) << c.file;
        EXPECT_EQ(rotated.err, CHANGES_RESTRICTED) << c.file;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
        // unprotect refuses with its own wording, not the general one about restricted changes, so
        // a fragment of that is looked for.
        const test::ProcessResult unprotected = cli({"unprotect", c.file, "-o", out}, user);
        EXPECT_EQ(unprotected.exit_code, 1) << c.file;
        EXPECT_TRUE(contains(unprotected.err, "sahip parolası gerekir")) << unprotected.err;
        ASSERT_EQ(cli({"rotate", c.file, "--delta", "90", "-o", out}, owner).exit_code, 0) << c.file;
        // Still protected as it was.
        EXPECT_EQ(encryption_report(out, c.user), encryption_report(c.file, c.user)) << c.file;
        ASSERT_EQ(cli({"unprotect", c.file, "-o", out}, owner).exit_code, 0) << c.file;
        // pdfinfo is given no password here, so this also shows that the file now opens without
        // one.
        EXPECT_EQ(pdfinfo(out)["Encrypted"], "no") << c.file;
    }
    // Reading needs no owner password; a wrong one is refused, not passed over.
    const std::string file = fixture("enc-aes256-sadece-sahip.pdf");
    EXPECT_EQ(cli({"info", file}).exit_code, 0);
    // info needs no owner password, as the line above shows, yet a wrong one still makes it fail
    // instead of being ignored.
    EXPECT_EQ(cli({"info", file}, {{"VELUMO_OWNER_PASSWORD", "yanlis"}}).err, "Sahip parolası yanlış.\n");
}

TEST(OwnerRestrictions, PrintingCopyingAndFillingAsTheOwnerAllows) {
    test::Scratch scratch;
    const std::string printed = scratch("baski.pdf");
    const std::string no_print = fixture("enc-aes256-sadece-sahip.pdf");
    const test::ProcessResult refused = cli({"print-pdf", no_print, "-o", printed});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "Belge sahibinin izinleri yazdırmayı kısıtlıyor: sahip parolasını VELUMO_OWNER_PASSWORD ortam "
              "değişkeniyle verin.\n");
    EXPECT_FALSE(std::filesystem::exists(printed));
    ASSERT_EQ(cli({"print-pdf", no_print, "-o", printed}, {{"VELUMO_OWNER_PASSWORD", "sahip"}}).exit_code, 0);
    // Printing allowed, copying not: the printed pages carry no text to copy.
    const std::string no_copy = (test::shared_dir() / "corpus/encrypted/owner-aes128-word-nocopy.pdf").string();
    ASSERT_EQ(cli({"print-pdf", no_copy, "-o", printed}).exit_code, 0);
    EXPECT_EQ(test::poppler_text(printed, 1), "");
    const test::ProcessResult text = cli({"export-text", no_copy, "-o", scratch("metin.txt")});
    EXPECT_EQ(text.exit_code, 1);
    EXPECT_EQ(text.err,
              "Belge sahibinin izinleri metin kopyalamayı kısıtlıyor: sahip parolasını VELUMO_OWNER_PASSWORD "
              "ortam değişkeniyle verin.\n");

    // A form whose owner allows filling it and nothing else.
    const std::string form = scratch("form.pdf"), filled = scratch("dolu.pdf");
    // qpdf takes the user password, the owner password and the key length in that order, and "--"
    // ends the encryption options. The empty user password lets the commands below open the form
    // without any variable set.
    ASSERT_EQ(test::run_process("qpdf",
                                {"--encrypt", "", "sahip", "256", "--modify=form", "--", fixture("lo-form.pdf"), form})
                  .exit_code,
              0);
    ASSERT_EQ(cli({"set-field", form, "--name", "dogumYeri", "--value", "Van", "-o", filled}).exit_code, 0);
    // qpdf's JSON marks a text string with the prefix "u:", so the value itself is "Van".
    EXPECT_EQ(test::qpdf_fields(filled)["dogumYeri"].value, "u:Van");
    EXPECT_EQ(encryption_report(filled, ""), encryption_report(form, ""));
    // Adding a field changes the form itself and not just a value, so permission to fill it does
    // not cover this.
    EXPECT_EQ(cli({"add-field", form, "--page", "1", "--rect", "60,752,260,774", "-o", filled}).err,
              CHANGES_RESTRICTED);
}

TEST(SetMetadataCommand, TurkishTitleAuthorRemovedDatesKept) {
    test::Scratch scratch;
    const std::string in = fixture("lo-rapor.pdf"), out = scratch("info.pdf");
    auto before = pdfinfo(in);
    // Without a date in the input, the loop below would compare two empty strings for it and prove
    // nothing about keeping it.
    ASSERT_FALSE(before["CreationDate"].empty());
    const test::ProcessResult r = cli(
        {"set-metadata", in, "--title", "Çalışma Raporu — İzmir", "--author", "", "--subject", "Kütüphane", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto after = pdfinfo(out);
    EXPECT_EQ(after["Title"], "Çalışma Raporu — İzmir");
    // Uses count because operator[] would insert the missing key; an empty --author has to remove
    // the entry, not leave it blank.
    EXPECT_EQ(after.count("Author"), 0u);
    EXPECT_EQ(after["Subject"], "Kütüphane");
    // A field missing from both files compares as empty on both sides, so one that the command
    // adds is caught as well as one it drops or alters.
    for (const char* kept : {"Creator", "Producer", "CreationDate", "ModDate", "Keywords"})
        EXPECT_EQ(after[kept], before[kept]) << kept;
    test::expect_qpdf_clean(out);
}

// A file with an XMP packet: readers that show XMP show the new title too.
TEST(SetMetadataCommand, TheXmpTitleChangesWithTheInformation) {
    test::Scratch scratch;
    const std::string out = scratch("xmp.pdf");
    const std::string in = (test::shared_dir() / "corpus/pdf20/pdf20-simple.pdf").string();
    ASSERT_EQ(cli({"set-metadata", in, "--title", "Çalışma Raporu — İğdır", "-o", out}).exit_code, 0);
    // -meta prints the XMP packet itself, which is stored apart from the information fields that
    // the test above reads.
    const test::ProcessResult meta = test::run_process("pdfinfo", {"-meta", out});
    EXPECT_TRUE(contains(meta.out, "<rdf:li xml:lang=\"x-default\">Çalışma Raporu — İğdır</rdf:li>")) << meta.out;
    EXPECT_FALSE(contains(meta.out, "A simple PDF 2.0 example file")) << meta.out;
    // The keywords were not part of the command, so finding them shows that the packet was edited
    // and not replaced by one holding the title alone.
    EXPECT_TRUE(contains(meta.out, "<pdf:Keywords>PDF 2.0 sample example</pdf:Keywords>")) << meta.out;
    test::expect_qpdf_clean(out);
}

}  // namespace
}  // namespace velumo
