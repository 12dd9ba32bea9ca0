#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <string>
#include <vector>

#include "outside_readers.h"

namespace velumo::test {
namespace {

namespace fs = std::filesystem;

TEST(OcrCommand, WithoutAnEngineSaysWhyAndWritesNothing) {
    Scratch files;
    const ProcessResult r =
        cli({"ocr", fixture("scan-1sayfa.pdf"), "-o", files("out.pdf")}, {{"PATH", ""}, {"VELUMO_ROOT", files.dir().string()}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "OCR motoru bulunamadı. Türkçe dil paketi de gerekli.\n");
    EXPECT_FALSE(fs::exists(files("out.pdf")));
    EXPECT_EQ(cli({"ocr", fixture("scan-1sayfa.pdf"), "--lang", "deu", "-o", files("out.pdf")}).exit_code, 2);
}

TEST(OcrCommand, MakesTheScanSearchableInTurkish) {
    Scratch files;
    const ProcessResult r = cli({"ocr", fixture("scan-1sayfa.pdf"), "-o", files("out.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "0/1\n1/1\n");
    expect_qpdf_clean(files("out.pdf"));
    const std::string text = poppler_text(files("out.pdf"), 1);
    for (const char* words : {"ÇAMLIKÖY BELEDİYESİ", "Yeşilırmak Parkı'nın", "Iğdır,", "Şükrü Ilıcak", "Çığır Sok.",
                              "Ek: İmza listesi (6 sayfa)"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
}

// The share of a picture area's pixels painted in the mark colour.
double marked_share(const vips::VImage& picture, int x0, int y0, int x1, int y1) {
    const vips::VImage area = picture.extract_area(x0, y0, x1 - x0, y1 - y0);
    const vips::VImage red = (area[0] == 214) & (area[1] == 48) & (area[2] == 48);
    return red.avg() / 255.0;
}

TEST(CompareCommand, SummarisesListsAndPaintsTheDifferences) {
    Scratch files;
    const std::string book = (shared_dir() / "corpus" / "large" / "freeculture-352p.pdf").string();
    ASSERT_EQ(cli({"extract", book, "--ranges", "1-5", "-o", files("five.pdf")}).exit_code, 0);
    ASSERT_EQ(cli({"extract", book, "--ranges", "1-3", "-o", files("three.pdf")}).exit_code, 0);
    ASSERT_EQ(cli({"text-box", files("five.pdf"), "--page", "2", "--rect", "100,100,400,160", "--text",
                   "Eklenen kutu İĞDIR", "--size", "24", "-o", files("boxed.pdf")})
                  .exit_code,
              0);

    const ProcessResult same = cli({"compare", files("five.pdf"), files("five.pdf")});
    EXPECT_EQ(same.out, "Açık belge 5 sayfa, diğer belge 5 sayfa. Görünür fark: 0 sayfa. Ortak sayfalarda belirgin fark yok.\n");
    const ProcessResult shorter = cli({"compare", files("five.pdf"), files("three.pdf")});
    EXPECT_EQ(shorter.out,
              "Açık belge 5 sayfa, diğer belge 3 sayfa. Görünür fark: 0 sayfa. Sayfa sayıları farklı. Ortak sayfalarda "
              "belirgin fark yok.\n");

    const ProcessResult boxed = cli({"compare", files("boxed.pdf"), files("five.pdf"), "--diff-dir", files("fark")});
    ASSERT_EQ(boxed.exit_code, 0) << boxed.err;
    EXPECT_EQ(boxed.out, "Açık belge 5 sayfa, diğer belge 5 sayfa. Görünür fark: 1 sayfa.\n2\n");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(files("fark")))
        written.push_back(entry.path().filename().string());
    ASSERT_EQ(written, std::vector<std::string>{"fark-002.png"});
    // Red where the box's text is (page points × 0.9), nowhere else.
    const vips::VImage picture = vips::VImage::new_from_file(files("fark/fark-002.png").c_str());
    EXPECT_GT(marked_share(picture, 90, 90, 360, 144), 0.02);
    EXPECT_EQ(marked_share(picture, 0, 150, picture.width(), picture.height()), 0);
    EXPECT_EQ(marked_share(picture, 0, 0, picture.width(), 85), 0);
}

}  // namespace
}  // namespace velumo::test
