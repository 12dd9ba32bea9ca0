/*
 * Checks the info command through its exit status and its text and JSON output. A sweep over the
 * corpus compares page counts with the manifest, and smaller tests pin down metadata, outlines,
 * passwords, usage errors and unreadable files. Passwords reach the child process on standard
 * input or in its environment, not as arguments. Status 0 means the file was described, 1 that it
 * could not be opened and 2 that the arguments were wrong.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>
#include <sstream>

#include "support/hostile_files.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

test::ProcessResult run_cli(const std::vector<std::string>& args, const std::string& stdin_text = {},
                            const std::map<std::string, std::string>& env = {}) {
    return test::run_process(VELUMO_CLI, args, stdin_text, env);
}

struct CorpusEntry {
    std::string file;
    int pages = 0;
    std::string user_password;  // empty: opens without one
};

// MANIFEST.tsv: file, category, pages (as qpdf counts them), ..., password column "user=... owner=...".
std::vector<CorpusEntry> corpus() {
    std::ifstream in(test::shared_dir() / "corpus/MANIFEST.tsv");
    std::vector<CorpusEntry> entries;
    std::string line;
    // The first line holds the column titles and is dropped. If the manifest cannot be opened, the
    // reads fail and the list stays empty, which the size check in the corpus test catches.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream row(line);
        for (std::string col; std::getline(row, col, '\t');)
            cols.push_back(col);
        // The password column is the eighth, cols[7], so a shorter row is skipped before it is
        // indexed.
        if (cols.size() < 8)
            continue;
        // stoi throws when the page column does not start with a number, so a malformed row ends
        // the test instead of counting as zero pages.
        CorpusEntry e{cols[0], std::stoi(cols[2]), ""};
        // With "user=abc owner=xyz" the text after the five characters of "user=" is "abc
        // owner=xyz", and the cut at the space leaves "abc". If no space follows, the whole rest
        // is the password.
        if (auto at = cols[7].find("user="); at != std::string::npos) {
            std::string rest = cols[7].substr(at + 5);
            e.user_password = rest.substr(0, rest.find(' '));
        }
        entries.push_back(e);
    }
    return entries;
}

QJsonObject info_json(const std::string& file, const std::string& password = {}) {
    // The password option is always given, so for a file that needs none the command receives just
    // a newline.
    auto r = run_cli({"info", file, "--json", "--password-stdin"}, password + "\n");
    EXPECT_EQ(r.exit_code, 0) << file << ": " << r.err;
    // If the command failed, its output does not parse and this returns an empty object; the
    // caller's lookups then give zeros and empty strings besides the failure reported above.
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

TEST(InfoCommand, PageCountsMatchTheCorpusAndNothingCrashes) {
    auto entries = corpus();
    // Guards the loop: with an empty or badly split manifest it would check next to nothing and
    // still pass.
    ASSERT_GT(entries.size(), 50u);
    for (const auto& e : entries) {
        auto path = (test::shared_dir() / "corpus" / e.file).string();
        auto r = run_cli({"info", path, "--json", "--password-stdin"}, e.user_password + "\n");
        ASSERT_FALSE(r.crashed) << e.file;
        if (r.exit_code == 0) {
            auto json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
            EXPECT_EQ(json["page_count"].toInt(), e.pages) << e.file;
            // The count and the list of pages are separate fields, so a right total with a page
            // missing from the list still fails.
            EXPECT_EQ(json["pages"].toArray().size(), e.pages) << e.file;
        } else {
            // Only files MuPDF cannot repair may fail, with one Turkish line and status 1.
            EXPECT_EQ(r.exit_code, 1) << e.file;
            // rfind with position 0 can match only at the very start, so this asks whether the
            // path begins with "damaged/".
            EXPECT_EQ(e.file.rfind("damaged/", 0), 0u) << e.file << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST(InfoCommand, JsonCarriesPagesEncryptionMetadataAndOutline) {
    auto json = info_json((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    EXPECT_EQ(json["page_count"].toInt(), 2);
    auto first = json["pages"].toArray()[0].toObject();
    // A4 in points: 210 × 297 mm is about 595.28 × 841.89, hence the tolerance of 0.1.
    EXPECT_NEAR(first["width"].toDouble(), 595.3, 0.1);
    EXPECT_NEAR(first["height"].toDouble(), 841.9, 0.1);
    EXPECT_EQ(first["rotation"].toInt(), 0);
    EXPECT_FALSE(json["encrypted"].toBool());
    EXPECT_TRUE(json["metadata"].toObject().contains("title"));
    EXPECT_EQ(json["outline"].toArray().size(), 4);

    auto rotated = info_json((test::shared_dir() / "corpus/rotated/distiller-rot0-90.pdf").string());
    // The array counts from zero, so this is the second page.
    EXPECT_EQ(rotated["pages"].toArray()[1].toObject()["rotation"].toInt(), 90);
}

// The window opens these and says what it could not read; so does info.
TEST(InfoCommand, AFileWhoseOutlineCannotBeReadIsDescribedAllTheSame) {
    const auto dir = test::scratch_dir();
    // A depth of 150 lies beyond the limit of 100 that the message names.
    const std::string deep = test::write_hostile(dir, test::deep_outline(150)).string();
    const auto text = run_cli({"info", deep});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find("Sayfa sayısı: 1\n"), std::string::npos);
    // The newlines on both sides require the message to stand on a line of its own in the normal
    // output; it does not turn the run into a failure.
    EXPECT_NE(text.out.find("\nYer imleri okunamadı: 100 düzeyden derin iç içe geçmişler.\n"), std::string::npos);
    auto json = info_json(deep);
    EXPECT_EQ(json["page_count"].toInt(), 1);
    EXPECT_EQ(json["outline_error"].toString(), "Yer imleri okunamadı: 100 düzeyden derin iç içe geçmişler.");

    // A bookmark that is its own child and successor reads as the one bookmark it is.
    auto looping = info_json(test::write_hostile(dir, test::bookmark_loop()).string());
    EXPECT_EQ(looping["outline"].toArray().size(), 1);
    EXPECT_FALSE(looping.contains("outline_error"));
}

TEST(InfoCommand, PasswordComesFromTheEnvironmentOrStandardInput) {
    auto file = (test::shared_dir() / "fixtures-tr/enc-aes256-kullanici-sahip.pdf").string();
    // Neither the option nor any input is given, so the variable is the only password this call
    // supplies.
    auto from_env = run_cli({"info", file}, "", {{"VELUMO_PASSWORD", "kullanici"}});
    EXPECT_EQ(from_env.exit_code, 0) << from_env.err;
    EXPECT_NE(from_env.out.find("Sayfa sayısı: 2"), std::string::npos);
    EXPECT_EQ(from_env.out.find("kullanici"), std::string::npos);  // never printed

    auto json = info_json(file, "sahip");  // the owner password opens it too
    EXPECT_TRUE(json["encrypted"].toBool());

    auto wrong = run_cli({"info", file, "--password-stdin"}, "yanlis\n");
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.err, "Parola yanlış.\n");

    auto none = run_cli({"info", file});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("parola"), std::string::npos);
}

TEST(InfoCommand, UsageErrorsExitWithTwo) {
    EXPECT_EQ(run_cli({}).exit_code, 2);
    EXPECT_EQ(run_cli({"bilinmeyen", "a.pdf"}).exit_code, 2);
    EXPECT_EQ(run_cli({"info"}).exit_code, 2);
    // This test creates no a.pdf, so status 2 rather than the 1 of a missing file shows that the
    // arguments are judged before the file is opened.
    EXPECT_EQ(run_cli({"info", "a.pdf", "--renk"}).exit_code, 2);
}

TEST(InfoCommand, UnreadableFilesFailWithATurkishLine) {
    auto dir = test::scratch_dir();
    std::ofstream(dir / "bos.pdf") << "";
    std::ofstream(dir / "metin.pdf") << "bu bir PDF değil\n";
    const std::string not_pdf = "Bu dosya bir PDF değil ya da onarılamayacak kadar bozuk.\n";
    // All three pairs must deduce to the same type, const char* with std::string, or the braced
    // list does not compile; a bare literal as the second member would break it.
    for (auto [name, line] : {std::pair{"bos.pdf", not_pdf}, std::pair{"metin.pdf", not_pdf},
                              std::pair{"yok.pdf", "Dosya bulunamadı: " + (dir / "yok.pdf").string() + "\n"}}) {
        auto r = run_cli({"info", (dir / name).string()});
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exit_code, 1) << name;
        // Only the start of stderr is compared, since the library's own words may follow the
        // Turkish line.
        EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace velumo
