#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "engine/export/export_docx.h"
#include "support/docx_reader.h"
#include "support/test_images.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

constexpr long long EMU_PER_INCH = 914400;

// Page 1 blank; page 2 text at 6 and 96 pt and XML's special characters; page 3 pictures 500, 20
// and 10 pt wide.
mu::Document three_pages() {
    mu::Document doc = test::make_document({
        {595, 842, ""},
        {595, 842,
         "BT /F1 6 Tf 72 760 Td (Dipnot) Tj ET BT /F1 96 Tf 72 600 Td (Dev) Tj ET "
         "BT /F1 12 Tf 72 400 Td (A & B < C > D \"tam\" 'evet') Tj ET"},
        {595, 842,
         "q 500 0 0 100 50 600 cm /Im1 Do Q q 20 0 0 20 50 400 cm /Im2 Do Q q 10 0 0 10 50 200 cm /Im1 Do Q"},
    });
    test::add_test_images(doc, 2);
    return doc;
}

TEST(ExportDocx, PagesBecomeHeadingsParagraphsAndInlinePictures) {
    const auto file = (test::scratch_dir() / "belge.docx").string();
    export_docx(three_pages(), file);
    const test::DocxContents docx = test::read_docx(file);
    ASSERT_TRUE(docx.opened) << docx.error;
    EXPECT_EQ(test::texts_of_style(docx, "Heading 2"),
              (std::vector<std::string>{"Sayfa 1", "Sayfa 2", "Sayfa 3"}));

    std::vector<std::string> sequence;
    for (const auto& p : docx.paragraphs)
        sequence.push_back(p.page_break ? "<sayfa sonu>" : p.picture_width ? "<resim>" : p.text);
    EXPECT_EQ(sequence, (std::vector<std::string>{"Sayfa 1", EMPTY_PAGE_TEXT, "<sayfa sonu>", "Sayfa 2", "Dipnot",
                                                  "Dev", "A & B < C > D \"tam\" 'evet'", "<sayfa sonu>", "Sayfa 3",
                                                  "<resim>", "<resim>"}));
    // Text sizes limited to 8-72 pt; the text takes the body style.
    EXPECT_EQ(docx.paragraphs[4].runs.at(0).size, 8);
    EXPECT_EQ(docx.paragraphs[5].runs.at(0).size, 72);
    EXPECT_EQ(docx.paragraphs[6].style, "Normal");
    EXPECT_EQ(docx.paragraphs[6].runs.at(0).size, 12);
    // Picture widths limited to 0.4-6.3 inches; the 10 pt picture is left out.
    EXPECT_EQ(docx.paragraphs[9].picture_width, EMU_PER_INCH * 63 / 10);
    EXPECT_EQ(docx.paragraphs[10].picture_width, EMU_PER_INCH * 4 / 10);
    EXPECT_EQ(docx.picture_types, (std::vector<std::string>{"image/jpeg", "image/png"}));
}

TEST(ExportDocx, AStoppedOrFailedExportLeavesNoFile) {
    const auto dir = test::scratch_dir();
    const auto file = dir / "rapor.docx";
    EXPECT_THROW(export_docx(three_pages(), file, [](int done, int) { return done < 2; }), Cancelled);
    EXPECT_FALSE(std::filesystem::exists(file));

    std::ofstream(file) << "eski";
    EXPECT_THROW(export_docx(three_pages(), file, [](int done, int) { return done < 3; }), Cancelled);
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "eski");

    EXPECT_THROW(export_docx(three_pages(), dir / "yok" / "rapor.docx"), Failure);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(ExportDocx, RealDocumentsKeepTheirTurkishTextParagraphsAndBoldTitles) {
    const struct {
        const char* fixture;
        int pages;
        const char* paragraph;  // one whole paragraph of the PDF, as its lines join
        const char* bold_title;
        int pictures;
    } cases[] = {
        {"lo-rapor.pdf", 2,
         "Çamlıköy Belediyesi Halk Kütüphanesi, 2024 yılında da ilçenin en çok ziyaret edilen kültür mekânla- "
         "rından biri olmayı sürdürdü. Yıl boyunca 48.215 okur kütüphaneye uğradı; bu sayı bir önceki yıla göre "
         "yüzde on iki daha fazladır. Özellikle üniversite sınavı döneminde okuma salonu sabahın erken saatlerin- "
         "den gece yarısına kadar doldu taştı.",
         "1. Genel Değerlendirme", 1},
        // The second page has two columns; this paragraph is in the left one.
        {"latex-makale.pdf", 3,
         "E-kitap ödünç verme hizmeti yalnızca iki kü- tüphanede sunulmaktadır. Uşak’taki kütüp- hanede bu "
         "hizmetin varlığından haberdar olan okur sayısı oldukça düşüktür; tanıtım afişleri ve sosyal medya "
         "paylaşımları yetersiz kalmış- tır.3 Çanakkale’de ise gençlerin ilgisi yüksek- tir; ancak lisans sayısı "
         "sınırlı olduğundan bek- leme listeleri uzamaktadır.",
         "Bulgular", 0},
    };
    for (const auto& c : cases) {
        const auto file = (test::scratch_dir() / "belge.docx").string();
        export_docx(mu::Document::open_file((test::shared_dir() / "fixtures-tr" / c.fixture).string()), file);
        const test::DocxContents docx = test::read_docx(file);
        ASSERT_TRUE(docx.opened) << c.fixture << ": " << docx.error;
        std::vector<std::string> headings;
        for (int i = 1; i <= c.pages; ++i)
            headings.push_back("Sayfa " + std::to_string(i));
        EXPECT_EQ(test::texts_of_style(docx, "Heading 2"), headings) << c.fixture;
        const auto body = test::texts_of_style(docx, "Normal");
        EXPECT_NE(std::find(body.begin(), body.end(), c.paragraph), body.end()) << c.fixture;
        bool bold_found = false;
        for (const auto& p : docx.paragraphs)
            bold_found = bold_found || (p.text == c.bold_title && p.runs.at(0).bold);
        EXPECT_TRUE(bold_found) << c.fixture << ": " << c.bold_title;
        EXPECT_EQ(static_cast<int>(docx.picture_types.size()), c.pictures) << c.fixture;
    }
}

}  // namespace
}  // namespace velumo::engine
