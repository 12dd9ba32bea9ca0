/*
 * Runs the program's commands on a photo, a transparent logo, real documents and an edited report,
 * then judges the written PDFs with outside tools such as poppler and qpdf. Each test keeps its
 * files in its own Scratch and hands one command's output to the next, so an asserted exit code
 * stops it before it reads a file that was not written. The helpers turn what the tools print into
 * values to compare: image sizes, grey page bytes and the mean difference between two pages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "outside_readers.h"
#include "support/pdf_objects.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

std::string image_fixture(const std::string& name) { return fixture("images/" + name); }

// Width and height of each image `pdfimages -list` lists (soft masks and stencils left out).
std::vector<std::pair<int, int>> listed_images(const std::string& file) {
    const test::ProcessResult r = test::run_process("pdfimages", {"-list", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::pair<int, int>> sizes;
    std::istringstream lines(r.out);
    std::string line;
    // pdfimages prints a row of column titles and a row of dashes first; both are dropped so that
    // the loop meets image rows only.
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string page, num, type;
        int w = 0, h = 0;
        cells >> page >> num >> type >> w >> h;
        if (type == "image")
            sizes.emplace_back(w, h);
    }
    return sizes;
}

// A page rendered by poppler at 36 dpi, grey, as bytes.
std::string poppler_gray(const std::string& file, int page) {
    // Given no output name, pdftoppm writes the picture to standard output. The PGM header stays
    // in the returned bytes; pages of equal pixel size have equal headers, so it adds nothing to a
    // difference.
    const test::ProcessResult r = test::run_process(
        "pdftoppm", {"-gray", "-r", "36", "-f", std::to_string(page), "-l", std::to_string(page), file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// Average distance per byte, from 0 to 255: bytes 10 and 255 against 14 and 0 give (4 + 255) / 2 =
// 129.5. The casts to unsigned char matter where char is signed, since 255 would otherwise count
// as -1. Unequal sizes fail the test, but the shared length is still summed.
double mean_difference(const std::string& a, const std::string& b) {
    EXPECT_EQ(a.size(), b.size());
    double total = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        total += std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i])));
    return a.empty() ? 0 : total / double(a.size());
}

TEST(CompressCommand, ScalesAPhotoByLevelAndPrintsTheSummary) {
    const test::Scratch files;
    const std::string photo = files("foto.pdf");
    ASSERT_EQ(cli({"from-images", image_fixture("foto-2000x1500.jpg"), "-o", photo}).exit_code, 0);

    // MatchesRegex has to match the whole output, so an extra line or another image count fails.
    // "1,4 MB → 310 KB. 1 resim yeniden sıkıştırıldı." fits the pattern.
    const auto summary =
        testing::MatchesRegex("[0-9]+(,[0-9])? [KM]B → [0-9]+(,[0-9])? [KM]B\\. 1 resim yeniden sıkıştırıldı\\.\n");
    // The photo fills an A4 page across: 197 pixels per inch, kept at hafif (re-encoded for its
    // 9 000 000 bytes of samples), scaled to 150 and 96 below it.
    const std::pair<const char*, std::pair<int, int>> levels[] = {
        {"orta", {1519, 1140}}, {"hafif", {2000, 1500}}, {"guclu", {972, 729}}};
    for (const auto& [level, size] : levels) {
        const std::string out = files(std::string("kucuk-") + level + ".pdf");
        const auto r = cli({"compress", photo, "--level", level, "-o", out});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_THAT(r.out, summary);
        // Comparing the whole list also checks that the file holds a single image. 1519 / 150 and
        // 972 / 96 both give about 10.13 inches, the width of the photo on the page.
        EXPECT_EQ(listed_images(out), (std::vector<std::pair<int, int>>{size})) << level;
        EXPECT_LT(std::filesystem::file_size(out), std::filesystem::file_size(photo)) << level;
        test::expect_qpdf_clean(out);
    }
    // Without --level the size is that of orta.
    ASSERT_EQ(cli({"compress", photo, "-o", files("varsayilan.pdf")}).exit_code, 0);
    EXPECT_EQ(listed_images(files("varsayilan.pdf")), (std::vector<std::pair<int, int>>{{1519, 1140}}));

    const auto wrong = cli({"compress", photo, "--level", "cok", "-o", files("yok.pdf")});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(files("yok.pdf")));
}

TEST(CompressCommand, ATransparentLogoStillShowsTheColourUnderIt) {
    const test::Scratch files;
    // A logo: an opaque grainy ring on a transparent background, large enough to be re-encoded.
    vips::VImage xy = vips::VImage::xyz(1800, 660) - std::vector<double>{900, 330};
    // Distance of each pixel from the centre. The outer radius of 300 fits in the half height of
    // 330, so the ring is not cut off.
    vips::VImage distance = (xy[0] * xy[0] + xy[1] * xy[1]).pow(0.5);
    vips::VImage ring = ((distance > 200) & (distance < 300)).ifthenelse(255, 0);
    vips::VImage grain = vips::VImage::gaussnoise(1800, 660, vips::VImage::option()->set("mean", 60)->set("sigma", 20));
    // Red, green and blue are the same noise at three brightnesses, and the ring becomes the
    // fourth band, alpha. The sRGB tag makes the bands count as colour plus alpha when the PNG is
    // written.
    vips::VImage logo = grain.bandjoin(grain + 20)
                            .bandjoin(grain + 80)
                            .bandjoin(ring)
                            .cast(VIPS_FORMAT_UCHAR)
                            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    logo.write_to_file(files("logo.png").c_str());
    mu::Document coloured = test::make_document({{595, 842, "0.9 0.5 0.1 rg 0 0 595 842 re f"}});
    const mu::Bytes bytes = test::bytes_of(coloured);
    std::ofstream(files("renkli.pdf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // The rectangle is 515 by 189 points, the logo's own proportions. 1800 pixels over 515 points
    // is about 252 per inch, above the 150 that the default level keeps.
    ASSERT_EQ(cli({"image", files("renkli.pdf"), "--page", "1", "--rect", "40,100,555,289", "--image",
                   files("logo.png"), "-o", files("logolu.pdf")})
                  .exit_code,
              0);
    const auto r = cli({"compress", files("logolu.pdf"), "-o", files("kucuk.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Shows that the logo really was re-encoded; an untouched image would pass the comparison
    // below without proving anything.
    EXPECT_NE(r.out.find(". 1 resim"), std::string::npos) << r.out;
    // The transparent part covers about 17% of the page. Were it to turn black, the orange's grey
    // of roughly 147 would be lost there and the mean would be near 25, far above 2.
    EXPECT_LT(mean_difference(poppler_gray(files("logolu.pdf"), 1), poppler_gray(files("kucuk.pdf"), 1)), 2);
}

// Real documents whose fonts are cut: Word's CID and simple TrueType subsets, Hebrew with symbol
// fonts, Japanese CFF, InDesign's mix. Poppler draws each page as before, every glyph in place.
TEST(CompressCommand, OtherReadersDrawTheTextOfRealDocumentsAsBefore) {
    const test::Scratch files;
    const std::pair<const char*, int> documents[] = {{"text/word365-math.pdf", 1},
                                                     {"cjk_rtl/he-rtl-word2016.pdf", 2},
                                                     {"cjk_rtl/jp-pages-cidtype0c.pdf", 1},
                                                     {"text/indesign-cs-flyer.pdf", 1}};
    for (const auto& [name, page] : documents) {
        const std::string in = (test::shared_dir() / "corpus" / name).string();
        const std::string out = files("kucuk.pdf");
        ASSERT_EQ(cli({"compress", in, "-o", out}).exit_code, 0) << name;
        // An A4 page at 36 dpi has about 125,000 pixels, so 0.02 allows a total of some 2,500 grey
        // levels: about ten pixels going from black to white.
        EXPECT_LT(mean_difference(poppler_gray(in, page), poppler_gray(out, page)), 0.02) << name;
        // The page can look right while its character codes no longer lead to the right letters,
        // so the extracted text is compared too.
        EXPECT_EQ(test::poppler_text(out, page), test::poppler_text(in, page)) << name;
    }
}

// A paragraph rewritten in a real report, then a text box and a filled field: the program's font
// is written as subsets, and poppler and MuPDF still draw every Turkish letter.
TEST(EditedReport, StaysSmallAndDrawsTurkishLettersInEveryReader) {
    const test::Scratch files;
    const std::string turkish = "Iğdır'da şenlik: ÇĞİÖŞÜ";
    const Rect box{72, 500, 500, 540};
    const Rect field{72, 600, 500, 630};
    ASSERT_EQ(cli({"replace-paragraph", fixture("lo-rapor.pdf"), "--page", "1", "--at", "200,240", "--text",
                   "Şubat ayında başlayan çalışmalar İğdır şubesinde tamamlandı.", "-o", files("1.pdf")})
                  .exit_code,
              0);
    EXPECT_LE(std::filesystem::file_size(files("1.pdf")), 150'000u);
    ASSERT_EQ(cli({"text-box", files("1.pdf"), "--page", "2", "--rect",
                   test::number_list({box.x0, box.y0, box.x1, box.y1}), "--text", turkish, "-o", files("2.pdf")})
                  .exit_code,
              0);
    // add-field prints the new field's object number, which set-field needs to find it.
    const std::string xref =
        test::printed_xref(cli({"add-field", files("2.pdf"), "--page", "2", "--rect",
                                test::number_list({field.x0, field.y0, field.x1, field.y1}), "-o", files("3.pdf")}));
    ASSERT_EQ(
        cli({"set-field", files("3.pdf"), "--page", "2", "--xref", xref, "--value", turkish, "-o", files("4.pdf")})
            .exit_code,
        0);
    const std::string out = files("4.pdf");
    test::expect_qpdf_clean(out);

    const test::ProcessResult fonts = test::run_process("pdffonts", {out});
    int program_fonts = 0;
    std::istringstream lines(fonts.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("NotoSans-Regular") == std::string::npos)
            continue;
        ++program_fonts;
        // A subset's name starts with six capitals and a plus sign. The three columns say that the
        // font is embedded, is a subset and has a map to Unicode.
        EXPECT_THAT(line, testing::ContainsRegex("^[A-Z]{6}\\+NotoSans-Regular .* yes yes yes"));
    }
    // Keeps the loop above from passing when it met no such font at all.
    EXPECT_GE(program_fonts, 2);

    mu::Document doc = mu::Document::open_file(out);
    // poppler counts pages from 1 and MuPDF from 0, so 2 and 1 are the same page.
    for (const Rect& area : {box, field}) {
        EXPECT_GT(test::poppler_dark_pixels(out, 2, area), 150);
        EXPECT_GT(test::inked_pixels(doc, 1, area), 150);
    }
    EXPECT_EQ(test::poppler_text(out, 2, box), turkish);
    // begin() takes the first field listed, which relies on the report having none of its own
    // ahead of the added one.
    EXPECT_EQ(test::poppler_fields(out).begin()->second.value, turkish);
}

}  // namespace
}  // namespace velumo
