#include <gtest/gtest.h>

#include <algorithm>

#include "engine/export/detail/export_story.h"
#include "engine/images/images.h"
#include "support/test_images.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

ExportLine line(double x, double y, double size = 11, bool bold = false, std::string text = "satır") {
    return {std::move(text), size, bold, x, y};
}

TEST(ExportLines, JoinOnlyWhenSizeWeightEdgeAndGapAgree) {
    const struct {
        const char* what;
        ExportLine left, right;
        bool joins;
    } cases[] = {
        {"13 pt below, same edge", line(72, 100), line(72, 113), true},
        {"30 pt below: more than 2.2 sizes", line(72, 100), line(72, 130), false},
        {"exactly 2.2 sizes below", line(72, 100, 10), line(72, 122, 10), true},
        {"exactly 0.7 sizes below", line(72, 100, 10), line(72, 107, 10), true},
        {"closer than 0.7 sizes", line(72, 100, 10), line(72, 106.9, 10), false},
        {"starts higher", line(72, 100), line(72, 87), false},
        {"bold title over regular text", line(72, 100, 11, true), line(72, 113), false},
        {"sizes 0.6 apart", line(72, 100, 11), line(72, 113, 11.6), true},
        {"sizes 0.7 apart", line(72, 100, 11), line(72, 113, 11.7), false},
        {"indented 14 pt", line(72, 100), line(86, 113), true},
        {"indented 20 pt", line(92, 100), line(72, 113), false},
        {"large text: its size is the edge tolerance", line(72, 100, 20), line(90, 130, 20), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_joins_export_line(c.left, c.right), c.joins) << c.what;
}

TEST(ExportLines, ParagraphsAreRebuiltFromTheLinesOfABlock) {
    const std::vector<ExportLine> lines = {
        line(72, 80, 11, true, "Genel Değerlendirme"),
        line(72, 100, 11, false, "Kütüphane ilçenin en çok ziyaret edilen mekânla-"),
        line(72, 113, 11, false, "rından biri oldu."),
        line(92, 126, 11, false, "Girintili yeni paragraf"),
        line(72, 139, 11, false, "devam ediyor."),
    };
    const auto paragraphs = _paragraphs_in_block(lines);
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_EQ(paragraphs[0].text, "Genel Değerlendirme");
    EXPECT_TRUE(paragraphs[0].bold);
    // The hyphen at the line's end stays; the halves are apart by one space.
    EXPECT_EQ(paragraphs[1].text, "Kütüphane ilçenin en çok ziyaret edilen mekânla- rından biri oldu.");
    EXPECT_FALSE(paragraphs[1].bold);
    EXPECT_EQ(paragraphs[1].y, 100);
    // An indented first line is a paragraph of its own: 20 pt exceeds max(14, 11).
    EXPECT_EQ(paragraphs[2].text, "Girintili yeni paragraf");
    EXPECT_EQ(paragraphs[3].text, "devam ediyor.");
}

// 842 pt high: a box drawn at PDF y with height h has its top at 842 - y - h.
mu::Document page_with_pictures() {
    mu::Document doc = test::make_document({{595, 842,
                                             "BT /F1 12 Tf 72 800 Td (Baslik) Tj ET "
                                             "q 500 0 0 100 50 600 cm /Im1 Do Q "   // top 142
                                             "q 20 0 0 20 300 400 cm /Im2 Do Q "    // top 422, left 300
                                             "q 10 0 0 10 100 300 cm /Im1 Do Q "    // too small
                                             "q 20 0 0 20 40 400 cm /Im2 Do Q "     // top 422, left 40
                                             "q 30 0 0 30 50 300 cm /Im3 Do Q "     // top 512
                                             "BT /F1 12 Tf 72 200 Td (Son satir) Tj ET"}});
    test::add_test_images(doc, 0);
    return doc;
}

bool all_of_value(const docx::Picture& picture, unsigned char value) {
    const auto pixels = images::Picture::open_bytes({picture.data.begin(), picture.data.end()}).to_8bit();
    std::vector<unsigned char> samples(static_cast<std::size_t>(pixels.width()) * pixels.height() * pixels.bands());
    pixels.write_samples(samples.data(), samples.size());
    return std::all_of(samples.begin(), samples.end(), [&](unsigned char v) { return v == value; });
}

TEST(ExportStory, PicturesAndParagraphsComeInReadingOrder) {
    mu::Document doc = page_with_pictures();
    auto page = doc.load_page(0);
    const auto story = _page_story(page.get());
    ASSERT_EQ(story.size(), 6u);
    EXPECT_EQ(std::get<ExportParagraph>(story[0].content).text, "Baslik");
    const struct {
        double top, left, width;
        docx::PictureFormat format;
    } pictures[] = {{142, 50, 500, docx::PictureFormat::jpeg},
                    {422, 40, 20, docx::PictureFormat::png},
                    {422, 300, 20, docx::PictureFormat::png},
                    {512, 50, 30, docx::PictureFormat::png}};
    for (int i = 0; i < 4; ++i) {
        const auto& event = story[static_cast<std::size_t>(i) + 1];
        const auto* image = std::get_if<StoryImage>(&event.content);
        ASSERT_NE(image, nullptr) << i;
        EXPECT_NEAR(event.top, pictures[i].top, 0.01) << i;
        EXPECT_NEAR(event.left, pictures[i].left, 0.01) << i;
        EXPECT_NEAR(image->width, pictures[i].width, 0.01) << i;
        EXPECT_EQ(image->picture.format, pictures[i].format) << i;
    }
    EXPECT_EQ(std::get<ExportParagraph>(story[5].content).text, "Son satir");
    // The stored JPEG is handed on as it is; the masked picture and the stencil are drawn as the
    // page shows them (the stencil in black, the page's fill colour being unknown here).
    const auto& jpeg = std::get<StoryImage>(story[1].content).picture;
    EXPECT_EQ(jpeg.pixel_width, 40);
    EXPECT_EQ(jpeg.pixel_height, 20);
    EXPECT_TRUE(all_of_value(std::get<StoryImage>(story[2].content).picture, 255));
    EXPECT_TRUE(all_of_value(std::get<StoryImage>(story[4].content).picture, 0));
}

TEST(ExportStory, ARealReportGivesItsParagraphsAndItsChart) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string());
    auto page = doc.load_page(0);
    const auto story = _page_story(page.get());
    std::vector<std::string> texts;
    int pictures = 0;
    for (const auto& event : story) {
        if (const auto* p = std::get_if<ExportParagraph>(&event.content))
            texts.push_back(p->text);
        else
            ++pictures;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1. Genel Değerlendirme"), texts.end());
    // Four lines of the PDF, one paragraph.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) {
                               return t.starts_with("Okuma salonunun ışıklandırması yenilendi;") &&
                                      t.ends_with("ilgi odağı oldu.");
                           }),
              texts.end());
}

}  // namespace
}  // namespace velumo::engine
