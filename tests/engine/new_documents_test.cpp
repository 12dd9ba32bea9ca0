/*
 * Tests that make new PDFs as a blank page, from image files or from chosen pages of another
 * document, and then measure what came out. The helpers read a finished document back as
 * information entries, image boxes, rendered pixels or content stream text, so most checks look at
 * the resulting pages. Image inputs are made with libvips in a scratch folder or taken from shared
 * fixtures. Page indexes given to the engine start at 0, while its messages and outline entries
 * count from 1.
 */
#include <gtest/gtest.h>

#include <vips/vips8>

#include <array>
#include <clocale>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/annotations/annotations_stamps.h"
#include "engine/base/page_ranges.h"
#include "engine/document/document_info.h"
#include "engine/document/outline.h"
#include "engine/pages/new_documents.h"
#include "mupdf/guard.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/failure_of.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Takes the first entry with this name. A name that is not listed gives "(missing)", so a test
// that expects "" also proves that the entry is listed, with an empty value.
std::string metadata(const mu::Document& doc, const std::string& key) {
    for (const auto& [name, value] : metadata_dict(doc))
        if (name == key)
            return value;
    return "(missing)";
}

// A grey image of the given size saved by the image library; the format follows the name.
std::string make_image(const std::filesystem::path& dir, const std::string& name, int width, int height) {
    std::string path = (dir / name).string();
    // Adding a constant to a vips image gives floating point samples, so the cast brings the three
    // bands of 128 back to 8 bits before saving.
    auto grey =
        (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 128).cast(VIPS_FORMAT_UCHAR);
    grey.write_to_file(path.c_str());
    return path;
}

// Finds the pictures on a page through MuPDF's structured text, which leaves images out unless the
// flag below asks for them. Boxes are in points with y growing downwards, and are copied out so
// that they outlive the text page.
std::vector<fz_rect> image_boxes(const mu::Document& doc, int index) {
    fz_document* d = doc.fz();
    fz_stext_options options{};
    options.flags = FZ_STEXT_PRESERVE_IMAGES;
    auto text = mu::STextPageHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_stext_page_from_page_number(ctx, d, index, &options); }));
    std::vector<fz_rect> boxes;
    for (fz_stext_block* block = text.get()->first_block; block; block = block->next)
        if (block->type == FZ_STEXT_BLOCK_IMAGE)
            boxes.push_back(block->bbox);
    return boxes;
}

// Renders the whole page at one pixel per point and picks one pixel counted from the top left, so
// page points serve directly as x and y. Both must lie inside the page.
std::array<int, 3> pixel(const mu::Document& doc, int index, int x, int y) {
    fz_document* d = doc.fz();
    auto pix = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_from_page_number(ctx, d, index, fz_identity, fz_device_rgb(ctx), 0);
    }));
    fz_pixmap* p = pix.get();
    unsigned char* samples = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_samples(ctx, p); });
    auto stride =
        static_cast<std::size_t>(mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_stride(ctx, p); }));
    const unsigned char* at = samples + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
    return {at[0], at[1], at[2]};
}

// Returns the decoded content of a page whose Contents entry is one stream; an array of streams
// would not load this way. The bytes are copied while the buffer still owns them.
std::string content_of_page(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return pdf_load_stream(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Contents)));
    }));
    unsigned char* data = nullptr;
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(NewBlankDocument, OneEmptyA4PageWithTheProgramsInformation) {
    mu::Document doc = new_blank_document();
    auto pages = page_geometry(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0].width, 595);
    EXPECT_DOUBLE_EQ(pages[0].height, 842);
    EXPECT_EQ(test::page_text(doc, 0), "");
    EXPECT_EQ(metadata(doc, "title"), "Adsız");
    EXPECT_EQ(metadata(doc, "creator"), "Velumo Pro");
    EXPECT_EQ(metadata(doc, "producer"), "Velumo Pro");
}

// Each image is fitted into the page less a 24 pt margin, centred.
TEST(PagesFromImages, EachImageMakesAnA4PageShapedLikeIt) {
    struct Case {
        std::string name;
        int width, height;
        bool landscape;
    };
    // The sizes sit on the edges of the rule: 1001 by 1000 is just wide enough for a landscape
    // page, while the square 1000 by 1000 stays portrait. The 1000 by 10 strip is limited by its
    // width and leaves most of the height empty.
    const std::vector<Case> cases = {
        {"genis.png", 1001, 1000, true}, {"kare.jpg", 1000, 1000, false}, {"dik.webp", 200, 300, false},
        {"tarama.tif", 300, 200, true},  {"anim.gif", 200, 300, false},   {"eski.bmp", 300, 200, true},
        {"serit.png", 1000, 10, true},
    };
    const auto dir = test::scratch_dir();
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(make_image(dir, c.name, c.width, c.height));

    // Placement numbers are written into the content stream: no decimal comma whatever the locale.
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"));
    mu::Document doc = pages_from_images(paths);
    std::setlocale(LC_NUMERIC, "C");

    ASSERT_EQ(doc.page_count(), static_cast<int>(cases.size()));
    auto pages = page_geometry(doc);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const double page_w = c.landscape ? 842 : 595;
        const double page_h = c.landscape ? 595 : 842;
        EXPECT_EQ(pages[i].width, page_w) << c.name;
        EXPECT_EQ(pages[i].height, page_h) << c.name;
        // The tighter side sets the scale. For 1001 by 1000 on 842 by 595 it is min(794 / 1001,
        // 547 / 1000) = 0.547, so left is (842 - 547.5) / 2 = 147.2 and top is 24. Small images
        // are enlarged: 200 by 300 on a portrait page gets min(547 / 200, 794 / 300) = 2.65.
        const double scale = std::min((page_w - 48) / c.width, (page_h - 48) / c.height);
        const double left = (page_w - c.width * scale) / 2;
        const double top = (page_h - c.height * scale) / 2;
        auto boxes = image_boxes(doc, static_cast<int>(i));
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NEAR(boxes[0].x0, left, 0.05) << c.name;
        EXPECT_NEAR(boxes[0].y0, top, 0.05) << c.name;
        EXPECT_NEAR(boxes[0].x1, page_w - left, 0.05) << c.name;
        EXPECT_NEAR(boxes[0].y1, page_h - top, 0.05) << c.name;
        EXPECT_EQ(content_of_page(doc, static_cast<int>(i)).find(','), std::string::npos) << c.name;
    }
    EXPECT_EQ(metadata(doc, "title"), "Resimlerden PDF");
    EXPECT_EQ(metadata(doc, "creator"), "Velumo Pro");
    EXPECT_EQ(metadata(doc, "producer"), "Velumo Pro");
}

// Left half transparent red, right half opaque blue: the page shows white, then blue.
TEST(PagesFromImages, TransparentPartsStayTransparent) {
    const auto dir = test::scratch_dir();
    std::vector<std::string> paths;
    for (const char* name : {"yarim.png", "yarim.webp"}) {
        std::string path = (dir / name).string();
        // One black band joined with three zeros makes four bands, and the vector is added band by
        // band: the left half becomes (255, 0, 0, 0), red with zero alpha, and the right half (0,
        // 0, 255, 255).
        auto left = vips::VImage::black(50, 100).bandjoin_const({0, 0, 0}) + std::vector<double>{255, 0, 0, 0};
        auto right = vips::VImage::black(50, 100).bandjoin_const({0, 0, 0}) + std::vector<double>{0, 0, 255, 255};
        // The sRGB mark makes the fourth band count as alpha, and lossless keeps the WebP blue at
        // exactly 255 for the equality checks below.
        left.join(right, VIPS_DIRECTION_HORIZONTAL)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .write_to_file(path.c_str(), vips::VImage::option()->set("lossless", true));
        paths.push_back(path);
    }
    mu::Document doc = pages_from_images(paths);
    // The 100 by 100 picture is scaled by 5.47 and covers x 24 to 571, so its halves meet at
    // 297.5. x = 160 falls on column (160 - 24) / 5.47 = 24.9, the middle of the transparent half,
    // and x = 434 on column 75, the middle of the blue one.
    for (int page = 0; page < 2; ++page) {
        // 547 pt wide from x = 24, from y = 147.5 on a portrait page.
        EXPECT_EQ(pixel(doc, page, 160, 420), (std::array<int, 3>{255, 255, 255})) << page;
        EXPECT_EQ(pixel(doc, page, 434, 420), (std::array<int, 3>{0, 0, 255})) << page;
    }
}

TEST(PagesFromImages, RealImagesOfEveryDepthAndColourSpace) {
    const auto dir = test::shared_dir() / "fixtures-tr/images";
    struct Case {
        const char* file;
        bool landscape;
        std::array<int, 3> centre_at_least;  // a colour the picture's middle shows
    };
    std::vector<std::string> paths;
    for (const char* file : {"cmyk-800x600.jpg", "derin-16bit-512.png", "imza-seffaf.png", "imza-seffaf.webp",
                             "serit-1000x10.png", "foto-2000x1500.jpg", "damga-1000x100.png"})
        paths.push_back((dir / file).string());
    mu::Document doc = pages_from_images(paths);
    auto pages = page_geometry(doc);
    ASSERT_EQ(pages.size(), 7u);
    const bool landscape[] = {true, false, true, true, true, true, true};
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].width > pages[i].height, landscape[i]) << paths[i];

    // The CMYK photo is blue at the top and orange at the bottom; an inverted CMYK would swap them.
    auto top = pixel(doc, 0, 421, 60);
    auto bottom = pixel(doc, 0, 421, 540);
    EXPECT_GT(top[2], top[0]) << "top " << top[0] << " " << top[2];
    EXPECT_GT(bottom[0], bottom[2]) << "bottom " << bottom[0] << " " << bottom[2];
}

// A phone photo 200 wide and 300 tall, red above and blue below, stored as a camera does: its
// pixels turned (or mirrored) and the EXIF orientation telling how to show them.
std::string turned_photo(const std::filesystem::path& dir, int orientation) {
    auto band = [](double r, double b) {
        return (vips::VImage::black(200, 150, vips::VImage::option()->set("bands", 3)) + std::vector<double>{r, 0, b})
            .cast(VIPS_FORMAT_UCHAR);
    };
    vips::VImage upright = band(255, 0).join(band(0, 255), VIPS_DIRECTION_VERTICAL);
    // The pixels are turned opposite to the way a viewer must turn them. Orientation 6 asks for a
    // quarter turn clockwise, so they are stored turned by 270 degrees, 300 wide and 200 tall; 8
    // is the reverse, 3 a half turn and 2 a left-right mirror.
    const std::map<int, vips::VImage> stored = {
        {1, upright}, {3, upright.rot180()}, {6, upright.rot270()}, {8, upright.rot90()}, {2, upright.fliphor()}};
    vips::VImage photo = stored.at(orientation).copy();
    photo.set("orientation", orientation);
    const std::string path = (dir / ("foto-" + std::to_string(orientation) + ".jpg")).string();
    photo.write_to_file(path.c_str());
    return path;
}

TEST(PagesFromImages, APhotoStandsAsItWasTakenWhereverItIsPlaced) {
    const auto dir = test::scratch_dir();
    for (int orientation : {1, 3, 6, 8, 2}) {
        const std::string photo = turned_photo(dir, orientation);
        mu::Document doc = pages_from_images({photo});
        auto pages = page_geometry(doc);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_LT(pages[0].width, pages[0].height) << orientation;
        // The upright photo is scaled by 2.65 and covers y 24 to 818, so red meets blue at y 421;
        // 300 and 560 lie well inside the two halves. The loose limits leave room for JPEG loss.
        const auto top = pixel(doc, 0, 297, 300);
        const auto bottom = pixel(doc, 0, 297, 560);
        EXPECT_GT(top[0], 200) << orientation << ": red at the top";
        EXPECT_LT(top[2], 60) << orientation;
        EXPECT_GT(bottom[2], 200) << orientation << ": blue below";

        // The same photo as a stamp: a tall box keeps its shape, red above.
        std::ifstream in(photo, std::ios::binary);
        // The stamp is given the encoded file as it stands, so the orientation reaches it as EXIF
        // data and is still to be applied.
        const mu::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        mu::Document page = new_blank_document();
        add_image_stamp(page, 0, {100, 100, 300, 400}, bytes);
        EXPECT_GT(pixel(page, 0, 200, 150)[0], 200) << orientation << ": stamp red at the top";
        EXPECT_GT(pixel(page, 0, 200, 350)[2], 200) << orientation << ": stamp blue below";
    }
}

// The four bad paths end in .png, so the suffix cannot be what gives them away: one file does not
// exist, and the others hold plain text, a PDF and an SVG. A readable image goes first in each
// call, to show that one bad file is enough to fail it.
TEST(PagesFromImages, AFileThatCannotBeReadFailsTheWhole) {
    auto dir = test::scratch_dir();
    std::ofstream(dir / "metin.png") << "bu bir resim değil\n";
    std::filesystem::copy_file(test::shared_dir() / "corpus/text/latex-minimal.pdf", dir / "belge.png");
    std::ofstream(dir / "cizim.png") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>\n";
    const std::string good = make_image(dir, "iyi.png", 20, 10);

    struct Case {
        std::string path;
        std::string message_part;
    };
    const Case cases[] = {
        {(dir / "yok.png").string(), "yok.png"},
        {(dir / "metin.png").string(), "metin.png"},
        {(dir / "belge.png").string(), "Desteklenmeyen resim biçimi: "},  // a PDF libvips could render
        {(dir / "cizim.png").string(), "Desteklenmeyen resim biçimi: "},  // an SVG
    };
    for (const auto& c : cases) {
        std::string message = test::failure_of([&] { pages_from_images({good, c.path}); });
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.path << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_EQ(test::failure_of([] { pages_from_images({}); }), "Seçilen resimler okunamadı.");
}

// The page at index i reads S(i + 1), so the texts tell which source pages were taken and in which
// order.
mu::Document five_pages() {
    std::vector<test::PageSpec> pages;
    for (int i = 1; i <= 5; ++i)
        pages.push_back(
            {595, 842, std::string("BT /F1 24 Tf 72 300 Td (S").append(std::to_string(i)).append(") Tj ET")});
    return test::make_document(pages);
}

TEST(ExtractPages, ListedPagesInListedOrderWithoutChangingTheSource) {
    mu::Document doc = five_pages();
    mu::Bytes before = test::bytes_of(doc);
    // The ranges count from 1 and come out as indexes 2, 0, 1: page 2 is already covered by 1-2,
    // so its second mention is dropped in parsing. extract_pages itself keeps repeats, as {1, 1,
    // 4} shows below.
    mu::Document part = extract_pages(doc, parse_ranges("3, 1-2, 2", doc.page_count()));
    EXPECT_EQ(test::page_texts(part), (std::vector<std::string>{"S3", "S1", "S2"}));

    mu::Document twice = extract_pages(doc, {1, 1, 4});
    EXPECT_EQ(test::page_texts(twice), (std::vector<std::string>{"S2", "S2", "S5"}));
    EXPECT_EQ(test::bytes_of(doc), before);

    // Saved, the two copies stay two page objects.
    Session session;
    session.adopt(std::move(twice), std::nullopt, "");
    auto file = test::scratch_dir() / "iki.pdf";
    const mu::Bytes saved = saved_bytes(session);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    // qpdf must be installed. It exits with 0 only when it finds neither errors nor warnings.
    auto check = test::run_process("qpdf", {"--check", file.string()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

    EXPECT_EQ(test::failure_of([&] { extract_pages(doc, {5}); }), "Sayfa 6 bu belgede yok.");
    EXPECT_EQ(test::failure_of([&] { extract_pages(doc, {}); }), "Geçerli sayfa seçilmedi.");
}

int annotation_count(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Annots)));
    });
}

TEST(ExtractPages, AnnotationsFieldsAndOutlineComeAlongForKeptPages) {
    auto annotated =
        mu::Document::open_file((test::shared_dir() / "corpus/annotations/pdftex-11-annot-types.pdf").string());
    mu::Document twice = extract_pages(annotated, {0, 0});
    // Without this, the two comparisons below would also pass on 0 annotations.
    ASSERT_GT(annotation_count(annotated, 0), 10);
    EXPECT_EQ(annotation_count(twice, 0), annotation_count(annotated, 0));
    EXPECT_EQ(annotation_count(twice, 1), annotation_count(annotated, 0));

    auto outlined = mu::Document::open_file((test::shared_dir() / "corpus/outlines/pdflatex-outline.pdf").string());
    // Indexes 3 and 1 become pages 1 and 2 of the copy, so an entry still pointing to page 4 would
    // fail below; -1 is accepted too.
    auto entries = read_outline(extract_pages(outlined, {3, 1}));
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries)
        EXPECT_TRUE(e.page == 1 || e.page == 2 || e.page == -1) << e.title << " " << e.page;

    auto form = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-form.pdf").string());
    mu::Document form_copy = extract_pages(form, {0});
    pdf_document* d = form_copy.pdf();
    int fields = mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"));
    });
    EXPECT_EQ(fields, 7);

    // A new document: the source's information stays behind.
    auto report = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    ASSERT_FALSE(metadata(report, "title").empty());
    EXPECT_EQ(metadata(extract_pages(report, {1}), "title"), "");
}

}  // namespace
}  // namespace velumo::engine
