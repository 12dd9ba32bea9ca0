/*
 * Exports a report and a paper as PNG, text and Word files and prints a PDF, then checks the
 * results against independent readings. Images are compared byte for byte with mutool's, text is
 * split into lines whose positions show the reading order, and printed sheets are rendered by
 * poppler and measured by their dark pixels. Each test lists or reads its own Scratch directory,
 * so file naming and leftovers of failed commands are checked as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "outside_readers.h"
#include "support/docx_reader.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string contents_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// directory_iterator has no fixed order, so the names are sorted to make two directories
// comparable. Only the directory itself is listed, not what its subdirectories hold.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

test::ProcessResult mutool(const std::vector<std::string>& args) { return test::run_process(MUTOOL, args); }

TEST(ExportCommands, PngImagesAreMuPdfsOwnRenderingAt144Dpi) {
    const test::Scratch scratch;
    const std::string report = test::fixture("lo-rapor.pdf");
    // The name is given without an extension; the file is read back below as kapak.png.
    ASSERT_EQ(test::cli({"export-png", report, "--page", "2", "-o", scratch("kapak")}).exit_code, 0);
    ASSERT_EQ(mutool({"draw", "-r", "144", "-o", scratch("mutool.png"), report, "2"}).exit_code, 0);
    // A PNG starts with 8 signature bytes, then 4 of length and 4 of chunk type, so the width and
    // height are bytes 16 to 23, high byte first. 0x04a7 is 1191 and 0x0694 is 1684, the A4 page's
    // 595 × 842 points doubled at 144 dpi. The expected string needs its explicit length because
    // it contains zero bytes.
    const std::string png = contents_of(scratch("kapak.png"));
    EXPECT_EQ(png, contents_of(scratch("mutool.png")));
    // An A4 page: 1191 × 1684 pixels in the header.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xa7\0\0\x06\x94", 8));

    const std::string paper = (test::shared_dir() / "corpus" / "multicolumn" / "tracemonkey-2col-14p.pdf").string();
    // Neither directory level exists yet: the command has to create both, whereas mutool's
    // directory is made by hand.
    const auto ours = scratch.dir() / "yeni" / "klasör";
    const auto theirs = scratch.dir() / "mutool";
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(test::cli({"export-png-all", paper, "-o", ours.string()}).exit_code, 0);
    ASSERT_EQ(mutool({"draw", "-r", "144", "-o", (theirs / "sayfa-%03d.png").string(), paper}).exit_code, 0);
    const auto names = files_in(ours);
    // Equal lists mean that our files follow the same pattern, sayfa-001.png to sayfa-014.png. The
    // loop needs this, as it opens each name in both directories.
    ASSERT_EQ(names, files_in(theirs));
    EXPECT_EQ(names.size(), 14u);
    // Comparing inside EXPECT_TRUE makes a failure print the file's name instead of the bytes of
    // two images.
    for (const auto& name : names)
        EXPECT_TRUE(contents_of(ours / name) == contents_of(theirs / name)) << name;
}

// Empty lines are kept, but a newline at the very end adds none: "a\n\nb\n" gives "a", "" and "b".
// The index arithmetic in the text test depends on this.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(ExportCommands, TextHasAParagraphALineInReadingOrderUnderPageHeadings) {
    const test::Scratch scratch;
    const std::string report = test::fixture("lo-rapor.pdf");
    ASSERT_EQ(test::cli({"export-text", report, "-o", scratch("notlar")}).exit_code, 0);
    // Written under the name given, without an extension and without a byte-order mark.
    const std::string text = contents_of(scratch("notlar"));
    // rfind with position 0 looks only at the start, so this is a "starts with" test; a byte-order
    // mark in front would make it fail.
    EXPECT_EQ(text.rfind("--- Sayfa 1 ---\nKİM-2025/014 · Çamlıköy Belediyesi Kültür İşleri Müdürlüğü\n", 0), 0u);
    const auto lines = lines_of(text);
    // Gives the index of the first equal line, or lines.size() when there is none. A wanted line
    // must match in full, so a paragraph broken over two lines is not found.
    auto line_of = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) - lines.begin();
    };
    // A paragraph a line, with its indented first line and the words broken at line ends whole;
    // the two columns read one after the other, the paragraph that runs across them in one line.
    const auto columns = line_of(
        "Sürücümüz Ömer Uçar'ın aktardığına göre en büyük ilgi Ağrı ve Şanlıurfa'da görüldü; Çanakkale'de ise "
        "öğretmenler, araçtaki ödünç verme sisteminin okullarda da kullanılmasını istedi. Muğla ve Uşak "
        "duraklarında yağmur nedeniyle etkinlikler kapalı spor salonlarına taşındı.");
    const auto before = line_of(
        "Gezici kütüphane aracı bu yıl ilk kez il sınırlarının dışına çıktı. Araç, dokuz ayda toplam 14.300 "
        "kilometre yol yaptı ve aşağıdaki şehirlerde okul bahçelerinde, köy meydanlarında ve pazar yerlerinde "
        "konuk oldu. Her duraktan sonra çocukların yazdığı kısa notlar «yol defteri» adı verilen bir klasörde "
        "toplandı.");
    const auto page_two = line_of("--- Sayfa 2 ---");
    // Stops here if the heading is missing, before page_two is used to index into lines.
    ASSERT_LT(page_two, static_cast<long>(lines.size()));
    EXPECT_LT(page_two, before);
    // Also fails when the earlier paragraph is missing: before is then lines.size(), and columns
    // cannot be larger than that.
    EXPECT_EQ(columns, before + 1);
    EXPECT_EQ(lines[static_cast<std::size_t>(columns + 1)].rfind("Ziyaret edilen iller: İstanbul", 0), 0u);
    // The table a row a line, its cells apart by tabs; the page's footer at its end.
    EXPECT_LT(line_of("Tarih ve coğrafya\t910\t%25"), page_two);
    // The footer stands two lines above the next heading, with one line between them.
    EXPECT_EQ(lines[static_cast<std::size_t>(page_two - 2)], "Sayfa 1 / 2");
    EXPECT_EQ(files_in(scratch.dir()), std::vector<std::string>{"notlar"});
}

TEST(ExportCommands, WordFilesGetTheirExtensionAndFailuresLeaveNone) {
    const test::Scratch scratch;
    ASSERT_EQ(test::cli({"export-docx", test::fixture("lo-rapor.pdf"), "-o", scratch("rapor")}).exit_code, 0);
    const test::DocxContents docx = test::read_docx(scratch("rapor.docx"));
    ASSERT_TRUE(docx.opened) << docx.error;
    // The page numbers of "Sayfa 1 / 2" come out as Word fields, not as fixed digits.
    EXPECT_EQ(docx.footer, "Sayfa {PAGE} / {NUMPAGES}");

    const auto missing = test::cli({"export-docx", scratch("yok.pdf"), "-o", scratch("yok.docx")});
    EXPECT_EQ(missing.exit_code, 1);
    // Only the start of the message is compared, because the path after it changes with the
    // scratch directory.
    EXPECT_EQ(missing.err.rfind("Dosya bulunamadı: ", 0), 0u) << missing.err;
    EXPECT_EQ(test::cli({"export-png", test::fixture("lo-rapor.pdf"), "--page", "3", "-o", scratch("x.png")}).exit_code,
              1);
    // The report has two pages, so page 3 fails. Neither failed command may leave its output file
    // behind.
    EXPECT_EQ(files_in(scratch.dir()), std::vector<std::string>{"rapor.docx"});
}

// The box of the pixels darker than light grey on a page rendered by poppler at 72 dpi.
struct Ink {
    int width = 0, height = 0;                     // of the page
    int left = 0, top = 0, right = 0, bottom = 0;  // margins around the dark box
};

// Reads the PGM that pdftoppm writes to standard output: a text header with magic, width, height
// and maximum, then one byte for each pixel, row by row.
Ink ink_on(const std::string& file, int page) {
    const auto r = test::run_process(
        "pdftoppm", {"-gray", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), file});
    std::istringstream in(r.out);
    std::string magic;
    Ink ink;
    int max = 0;
    in >> magic >> ink.width >> ink.height >> max;
    // Exactly one whitespace byte ends the header. From here get() is used, since >> would skip
    // pixels whose value happens to be a whitespace character.
    in.get();
    // The box starts inside out so that the first dark pixel sets all four sides. On a blank page
    // it stays so, and each margin comes out as the full width or height.
    int x0 = ink.width, y0 = ink.height, x1 = -1, y1 = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (in.get() < 200) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // With a width of 595 and dark columns 20 to 574, left is 20 and right is 595 - 1 - 574 = 20.
    ink.left = x0, ink.top = y0, ink.right = ink.width - 1 - x1, ink.bottom = ink.height - 1 - y1;
    return ink;
}

TEST(PrintCommand, EveryPageIsFittedAndCentredOnAPrinterPage) {
    const test::Scratch scratch;
    // Grey pages, so their images show on the printed sheets: portrait, landscape and small.
    const std::vector<test::PageSpec> pages = {{595, 842, "0.5 g 0 0 595 842 re f"},
                                               {842, 595, "0.5 g 0 0 842 595 re f"},
                                               {200, 300, "0.5 g 0 0 200 300 re f"}};
    const std::string input = scratch("gri.pdf");
    {
        const mu::Bytes bytes = test::bytes_of(test::make_document(pages));
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto r = test::cli({"print-pdf", input, "-o", scratch("baski.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    test::expect_qpdf_clean(scratch("baski.pdf"));
    EXPECT_NE(test::run_process("pdfinfo", {scratch("baski.pdf")}).out.find("Pages:           3"), std::string::npos);

    std::vector<Ink> printed;
    for (int page = 1; page <= 3; ++page)
        printed.push_back(ink_on(scratch("baski.pdf"), page));
    // A fitted page touches the printable area along one axis and has more room along the other,
    // so the smaller margin is the printer's.
    const int margin = std::min(printed[0].left, printed[0].top);  // the printer's, the same on every page
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Ink& ink = printed[i];
        EXPECT_NEAR(ink.left, ink.right, 1) << i;
        EXPECT_NEAR(ink.top, ink.bottom, 1) << i;
        EXPECT_NEAR(std::min(ink.left, ink.top), margin, 1) << i;  // fitted: touches the printable area
        // The dark box's own width over its height. The 200 × 300 page must stay near 0.667
        // although it is enlarged, which shows that it was not stretched.
        const double shown = double(ink.width - ink.left - ink.right) / (ink.height - ink.top - ink.bottom);
        EXPECT_NEAR(shown, pages[i].width / pages[i].height, 0.02) << i;
    }
}

}  // namespace
}  // namespace velumo
