/*
 * Drives redact-search and sanitize through the command line and judges the output files with qpdf
 * and poppler instead of the program's own view of them. Each test writes a generated document
 * into a Scratch, runs commands on it, then compares the report on stdout and what the outside
 * tools still find. What must be gone is checked next to what must remain, so a command that wiped
 * the whole page would fail too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/atomic_write.h"
#include "outside_readers.h"
#include "support/privacy_pdfs.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

using test::cli;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A closing newline adds no empty element: "a\nb\n" gives two lines, so the size can be compared
// with the number of findings printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(RedactSearchCommand, ListsAndBlacksOutTheValidNumbersOnlyAsOtherReadersSee) {
    test::Scratch scratch;
    const std::string in = scratch("kisisel.pdf"), out = scratch("karartilmis.pdf");
    write_file_atomically(in, test::bytes_of(test::personal_data_document()));

    const test::ProcessResult list = cli({"redact-search", in, "--pattern", "tckn", "--pattern", "iban", "--list"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    const auto found = lines_of(list.out);
    // Stops the test when the count is off, because found[0] and found[1] are read next.
    ASSERT_EQ(found.size(), 3u) << list.out;
    EXPECT_TRUE(found[0].starts_with("1 ") && found[0].ends_with(" 10000000146")) << found[0];
    EXPECT_TRUE(contains(found[1], ";") && found[1].ends_with(" 1000000 0146")) << found[1];  // two lines, two boxes

    const test::ProcessResult r = cli({"redact-search", in, "--pattern", "tckn", "--pattern", "iban", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "3 bulgu karartıldı\n");
    test::expect_qpdf_clean(out);
    const std::string text = test::poppler_text(out, 1);
    // "8413 26" and "8413 27" differ in the last digit only, so the fragment must run to the end:
    // "8413" alone would also match the one that stays.
    for (const char* gone : {"10000000146", "1000000", "0146", "8413 26"})
        EXPECT_FALSE(contains(text, gone)) << gone;
    // 12345678901 has eleven digits but fails the identity number's check: (1+3+5+7+9)*7 -
    // (2+4+6+8) = 155 asks for a tenth digit of 5, and it is 0.
    for (const char* kept : {"TC:", "gecerli", "12345678901", "Bolunmus", "devam", "8413 27", "0532 123 45 67"})
        EXPECT_TRUE(contains(text, kept)) << kept;
    // The first line's number is a black box in poppler's rendering.
    EXPECT_GT(test::poppler_dark_pixels(out, 1, {62, 56, 110, 66}), 300);
}

TEST(RedactSearchCommand, AProtectedFileStaysProtectedAndABadCommandLineWritesNothing) {
    test::Scratch scratch;
    const std::string plain = scratch("acik.pdf"), locked = scratch("kilitli.pdf"), out = scratch("cikti.pdf");
    write_file_atomically(plain, test::bytes_of(test::personal_data_document()));
    ASSERT_EQ(cli({"protect", plain, "-o", locked}, {{"VELUMO_NEW_PASSWORD", "gizli"}}).exit_code, 0);
    // The capitals in the search find the lower-case word on the page, so matching ignores case.
    const test::ProcessResult r =
        cli({"redact-search", locked, "--text", "GECERLI", "-o", out}, {{"VELUMO_PASSWORD", "gizli"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "1 bulgu karartıldı\n");
    EXPECT_NE(cli({"info", out}).exit_code, 0);  // no password, no document
    const test::ProcessResult opened = test::run_process("pdftotext", {"-upw", "gizli", out, "-"});
    EXPECT_FALSE(contains(opened.out, "gecerli"));
    // Shows that pdftotext really opened the file; on empty output the check above would pass by
    // itself.
    EXPECT_TRUE(contains(opened.out, "gecersiz"));

    // No search at all, then an unknown pattern name. The target is a fresh name because out
    // already exists from the run above.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"redact-search", plain, "-o", out + "2"},
          std::vector<std::string>{"redact-search", plain, "--pattern", "adres", "-o", out + "2"}}) {
        EXPECT_EQ(cli(args).exit_code, 2);
        EXPECT_FALSE(std::filesystem::exists(out + "2"));
    }
}

TEST(SanitizeCommand, RemovesWhatAReaderDoesNotSeeAndThePageLooksTheSame) {
    test::Scratch scratch;
    const std::string in = scratch("gizli.pdf"), out = scratch("temiz.pdf");
    write_file_atomically(in, test::document_with_hidden_information());
    const test::ProcessResult r = cli({"sanitize", in, "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Comparing the whole list fixes the order and the counts, and fails on an extra line, such as
    // one for the comments that stay by default.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "Belge bilgileri ve XMP üst verisi: 2",
                                   "JavaScript ve otomatik eylemler: 2",
                                   "Gömülü dosyalar ve dosya ekleri: 2",
                                   "Gizli katmanlar: 1",
                                   "Gizli metin: 27",
                                   "Sayfa küçük resimleri: 1",
                                   "Başka programların özel verileri: 1",
                                   "Başka dosyalara bağlantılar: 1",
                               }));
    test::expect_qpdf_clean(out);
    const test::ProcessResult json = test::run_process("qpdf", {"--json=1", "--json-key=objects", out});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    for (const char* gone : {"/JS", "/JavaScript", "/EmbeddedFiles", "/Metadata", "/OCProperties", "/OCG", "/Thumb",
                             "/PieceInfo", "/Launch"})
        EXPECT_FALSE(contains(json.out, gone)) << gone;
    EXPECT_TRUE(contains(json.out, "/Text"));  // the comment stays unless asked
    // The information is gone for readers too, though the change was appended to the file first.
    EXPECT_FALSE(contains(test::run_process("pdfinfo", {out}).out, "Gizli"));
    EXPECT_EQ(test::single_spaced(test::run_process("pdftotext", {out, "-"}).out), "KORUNAN");
    // The page's own content, as poppler draws it, is what it was (the attachment's icon went).
    const auto content = [&](const std::string& file) {
        // Given no output name, pdftoppm writes the image to stdout, so this returns the drawn
        // pages as bytes.
        return test::run_process("pdftoppm", {"-gray", "-r", "72", "-hide-annotations", file}).out;
    };
    EXPECT_TRUE(content(out) == content(in));

    // An explicit list replaces the default one: comments survived the first run, but here they
    // are not named and so are removed and reported.
    const test::ProcessResult kept = cli({"sanitize", in, "--keep", "metadata,javascript", "-o", scratch("k.pdf")});
    EXPECT_FALSE(contains(kept.out, "XMP") || contains(kept.out, "JavaScript"));
    EXPECT_TRUE(contains(kept.out, "Yorumlar ve işaretlemeler: 1"));  // --keep names all that stays
    EXPECT_EQ(cli({"sanitize", in, "--keep", "resimler", "-o", scratch("x.pdf")}).exit_code, 2);
}

}  // namespace
}  // namespace velumo
