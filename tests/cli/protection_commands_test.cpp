#include <gtest/gtest.h>

#include <map>

#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

const std::string USER = "şifreĞİ";
const std::string OWNER = "sahipŞç";

// qpdf's report of the file's encryption, opened with the password given.
std::string encryption_report(const std::string& file, const std::string& password) {
    const test::ProcessResult r = test::run_process("qpdf", {"--password=" + password, "--show-encryption", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// pdfinfo's fields, "Title" -> "Çalışma ...", opened with the user password given.
std::map<std::string, std::string> pdfinfo(const std::string& file, const std::vector<std::string>& password = {}) {
    std::vector<std::string> args = password;
    args.push_back(file);
    const test::ProcessResult r = test::run_process("pdfinfo", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::string> fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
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
        EXPECT_TRUE(contains(report, "R = 6\n" + std::string(c.p) + "\n")) << report;
        EXPECT_TRUE(contains(report, "file encryption method: AESv3")) << report;
        EXPECT_TRUE(contains(report, std::string("print high resolution: ") + c.print)) << report;
        EXPECT_TRUE(contains(report, std::string("extract for any purpose: ") + c.copy)) << report;
        EXPECT_TRUE(contains(report, std::string("modify other: ") + c.modify)) << report;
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
    EXPECT_NE(test::run_process("qpdf", {"--check", "--password=sifreGI", locked}).exit_code, 0);
    EXPECT_TRUE(contains(encryption_report(locked, OWNER), "Supplied password is owner password"));
    EXPECT_EQ(pdfinfo(locked, {"-upw", USER})["Encrypted"].substr(0, 3), "yes");
    EXPECT_EQ(pdfinfo(locked, {"-opw", OWNER})["Encrypted"].substr(0, 3), "yes");
    EXPECT_NE(test::run_process("pdfinfo", {"-upw", "sifreGI", locked}).exit_code, 0);

    const test::ProcessResult r = cli({"unprotect", locked, "-o", open}, {{"VELUMO_PASSWORD", USER}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(pdfinfo(open)["Encrypted"], "no");
    test::expect_qpdf_clean(open);
    EXPECT_TRUE(contains(test::poppler_text(open, 1), "ILGAZ KIRTASİYE"));
}

TEST(ProtectCommand, OwnerDefaultsToTheOpeningPasswordWhichIsRequired) {
    test::Scratch scratch;
    const std::string out = scratch("out.pdf");
    ASSERT_EQ(cli({"protect", fixture("lo-rapor.pdf"), "-o", out}, {{"VELUMO_NEW_PASSWORD", USER}}).exit_code, 0);
    EXPECT_TRUE(contains(encryption_report(out, USER), "Supplied password is owner password"));

    std::filesystem::remove(out);
    const test::ProcessResult missing =
        cli({"protect", fixture("lo-rapor.pdf"), "-o", out}, {{"VELUMO_NEW_PASSWORD", ""}});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(contains(missing.err, "Açma parolası boş bırakılamaz")) << missing.err;
    const test::ProcessResult bad = cli({"protect", fixture("lo-rapor.pdf"), "--allow", "print,annotate", "-o", out},
                                        {{"VELUMO_NEW_PASSWORD", USER}});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SetMetadataCommand, TurkishTitleAuthorRemovedDatesKept) {
    test::Scratch scratch;
    const std::string in = fixture("lo-rapor.pdf"), out = scratch("info.pdf");
    auto before = pdfinfo(in);
    ASSERT_FALSE(before["CreationDate"].empty());
    const test::ProcessResult r = cli({"set-metadata", in, "--title", "Çalışma Raporu — İzmir", "--author", "",
                                       "--subject", "Kütüphane", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto after = pdfinfo(out);
    EXPECT_EQ(after["Title"], "Çalışma Raporu — İzmir");
    EXPECT_EQ(after.count("Author"), 0u);
    EXPECT_EQ(after["Subject"], "Kütüphane");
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
    const test::ProcessResult meta = test::run_process("pdfinfo", {"-meta", out});
    EXPECT_TRUE(contains(meta.out, "<rdf:li xml:lang=\"x-default\">Çalışma Raporu — İğdır</rdf:li>")) << meta.out;
    EXPECT_FALSE(contains(meta.out, "A simple PDF 2.0 example file")) << meta.out;
    EXPECT_TRUE(contains(meta.out, "<pdf:Keywords>PDF 2.0 sample example</pdf:Keywords>")) << meta.out;
    test::expect_qpdf_clean(out);
}

}  // namespace
}  // namespace velumo
