#include <gtest/gtest.h>

#include <vips/vips8>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/compress/compress.h"
#include "engine/document/page_render.h"
#include "mupdf/guard.h"
#include "session/session.h"
#include "support/crafted_pdfs.h"
#include "support/pdf_streams.h"

namespace velumo::engine {
namespace {

// A PDF file written by hand, so that image dictionaries can say anything: object 1 is the
// catalog, 2 the page tree, then for each page its page object and content stream; the objects
// after those are given by the test (the first one is object first_free(pages)).
int first_free(int pages) { return 3 + 2 * pages; }

using test::deflated;
using test::stream;

// How large a page draws its image, in points; {0, 0} draws nothing one could size it by.
struct Drawn {
    double width = 180;
    double height = 135;
};

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Each page is 200 × 200 points: a green background, then image /Im (object `image`) drawn from
// (10, 30) at the page's size in `drawn` (by default to (190, 165)).
mu::Document document_with(const std::vector<Drawn>& drawn, int image, const std::vector<std::string>& objects) {
    const int pages = int(drawn.size());
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p)
        kids += std::to_string(3 + 2 * p) + " 0 R ";
    bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (const Drawn& d : drawn) {
        const std::string contents = std::to_string(bodies.size() + 2) + " 0 R";
        bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im " +
                         std::to_string(image) + " 0 R >> >> /Contents " + contents + " >>");
        bodies.push_back(stream("", "0.2 0.6 0.3 rg 0 0 200 200 re f q " + number(d.width) + " 0 0 " +
                                        number(d.height) + " 10 30 cm /Im Do Q"));
    }
    bodies.insert(bodies.end(), objects.begin(), objects.end());
    return mu::Document::open_bytes(test::raw_pdf(bodies));
}

mu::Document page_with(const std::vector<std::string>& objects, Drawn drawn = {}) {
    return document_with({drawn}, first_free(1), objects);
}

// Samples made by f(x, y) -> the bytes of one pixel, row after row.
std::string samples(int w, int h, const std::function<std::string(int, int)>& f) {
    std::string data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data += f(x, y);
    return data;
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// Smooth colours, so that JPEG changes them little.
std::string rgb_pixel(int x, int y, int w, int h) { return bytes({x * 255 / w, y * 255 / h, 200 - x * 100 / w}); }

std::string rgb_image(int w, int h, const std::string& extra = "") {
    return stream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8" + extra,
                  samples(w, h, [&](int x, int y) { return rgb_pixel(x, y, w, h); }));
}

std::string jpeg2000_image(int w, int h) {
    vips::VImage red = vips::VImage::xyz(w, h)[0] * (255.0 / w);
    vips::VImage green = vips::VImage::xyz(w, h)[1] * (255.0 / h);
    vips::VImage picture = red.bandjoin(green)
                               .bandjoin(green * 0.5 + 60)
                               .cast(VIPS_FORMAT_UCHAR)
                               .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    VipsBlob* blob = picture.jp2ksave_buffer(vips::VImage::option()->set("lossless", true));
    std::size_t size = 0;
    const char* data = static_cast<const char*>(vips_blob_get(blob, &size));
    std::string file(data, size);
    vips_area_unref(VIPS_AREA(blob));
    return stream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                      " /Filter /JPXDecode",
                  file);
}

double mean_difference(const PagePixels& a, const PagePixels& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    double total = 0;
    long long count = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width) * 3; ++x) {
            total +=
                std::abs(int(a.samples[std::size_t(y * a.stride + x)]) - int(b.samples[std::size_t(y * b.stride + x)]));
            ++count;
        }
    return count ? total / double(count) : 0;
}

struct ImageFacts {
    std::string filter;
    int width = 0;
    int height = 0;
    int smask = 0;  // object number, 0 when none
    int smask_width = 0;
    std::size_t stored = 0;
};

ImageFacts facts_of(const mu::Document& doc, int num) {
    pdf_document* d = doc.pdf();
    ImageFacts f;
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* image = pdf_new_indirect(ctx, d, num, 0);
        const char* filter = pdf_dict_get_name(ctx, image, PDF_NAME(Filter));
        f.filter = filter ? filter : "";
        f.width = pdf_dict_get_int(ctx, image, PDF_NAME(Width));
        f.height = pdf_dict_get_int(ctx, image, PDF_NAME(Height));
        pdf_obj* smask = pdf_dict_get(ctx, image, PDF_NAME(SMask));
        f.smask = pdf_to_num(ctx, smask);
        f.smask_width = pdf_dict_get_int(ctx, smask, PDF_NAME(Width));
        fz_buffer* raw = pdf_load_raw_stream(ctx, image);
        f.stored = fz_buffer_storage(ctx, raw, nullptr);
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, image);
    });
    return f;
}

struct LookCase {
    const char* kind;
    std::vector<std::string> objects;  // the image first (object 5), then what it refers to
};

// Each kind of image is re-encoded, and the page looks as before: no colours inverted or shifted,
// no transparency turned into a box. A fault shows as a mean difference of 40 and more.
TEST(CompressImages, ReencodedImagesLookAsBefore) {
    const int w = 200, h = 150;
    const std::string image = "/Type /XObject /Subtype /Image /Width 200 /Height 150 ";
    const std::string gray = samples(w, h, [&](int x, int) { return bytes({40 + x * 180 / w}); });
    const std::vector<LookCase> cases = {
        {"RGB", {rgb_image(w, h)}},
        {"grey inverted by /Decode",
         {stream(image + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]", gray)}},
        {"indexed",
         {stream(image + "/ColorSpace [/Indexed /DeviceRGB 3 <d02020 20a040 2040c0 f0d020>] /BitsPerComponent 8",
                 samples(w, h, [&](int x, int y) { return bytes({(x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2)}); }))}},
        {"Lab",
         {stream(image + "/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
                         "/BitsPerComponent 8",
                 samples(w, h,
                         [&](int x, int y) {
                             return bytes({60 + x * 150 / w, 90 + y * 80 / h, 160});
                         }))}},
        {"ICC based",
         {stream(image + "/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8",
                 samples(w, h, [&](int x, int y) { return rgb_pixel(x, y, w, h); })),
          stream("/N 3 /Alternate /DeviceRGB", "not a profile")}},
        {"CMYK inverted by /Decode",
         {stream(image + "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Decode [1 0 1 0 1 0 1 0]",
                 samples(w, h,
                         [&](int x, int y) {
                             return bytes({255 - x * 200 / w, 255 - y * 150 / h, 200, 230});
                         }))}},
        {"16-bit",
         {stream(image + "/ColorSpace /DeviceRGB /BitsPerComponent 16",
                 samples(w, h,
                         [&](int x, int y) {
                             const std::string p = rgb_pixel(x, y, w, h);
                             return bytes({p[0] & 0xff, 0x80, p[1] & 0xff, 0x10, p[2] & 0xff, 0xff});
                         }))}},
        {"JPEG 2000", {jpeg2000_image(w, h)}},
        {"soft mask over colour",
         {rgb_image(w, h, " /SMask 6 0 R"),
          stream("/Type /XObject /Subtype /Image /Width 200 /Height 150 /ColorSpace /DeviceGray "
                 "/BitsPerComponent 8",
                 samples(w, h,
                         [&](int x, int y) {
                             const int dx = x - w / 2, dy = y - h / 2;
                             return bytes({dx * dx + dy * dy < 60 * 60 ? 255 : 0});
                         }))}},
        {"colour key",
         {stream(image + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 10 0 10 0 10]",
                 samples(w, h,
                         [&](int x, int y) {
                             return x > w / 3 && x < 2 * w / 3 ? bytes({0, 0, 0}) : rgb_pixel(x, y, w, h);
                         }))}},
    };
    for (const LookCase& c : cases) {
        mu::Document doc = page_with(c.objects);
        const PagePixels before = render_page(doc, 0, 1.0);
        // Shown at 80 pixels per inch, kept at 32.
        EXPECT_EQ(compress_images(doc, {1600, 90, 32}).images, 1) << c.kind;
        const ImageFacts after = facts_of(doc, 5);
        EXPECT_EQ(after.filter, "DCTDecode") << c.kind;
        EXPECT_EQ(after.width, 80) << c.kind;
        EXPECT_EQ(after.height, 60) << c.kind;
        EXPECT_LT(mean_difference(before, render_page(doc, 0, 1.0)), 6) << c.kind;
    }
}

const ShrinkTarget kLevels[] = {{2200, 82, 300}, {1600, 65, 150}, {1100, 45, 96}};

TEST(CompressImages, LeavesAloneWhatJpegWouldNotImprove) {
    const std::string flat = samples(409, 409, [](int, int) { return bytes({90, 120, 150}); });
    struct Case {
        const char* kind;
        std::string image;
        Drawn drawn;
    };
    const Case cases[] = {
        // Shown at 960 pixels per inch, finer than any level keeps: these are never re-encoded.
        {"1-bit scan",
         stream("/Type /XObject /Subtype /Image /Width 2400 /Height 2400 /ColorSpace /DeviceGray /BitsPerComponent 1",
                std::string(300 * 2400, '\x5a')),
         {180, 180}},
        {"stencil mask",
         stream("/Type /XObject /Subtype /Image /Width 2400 /Height 2400 /ImageMask true /BitsPerComponent 1",
                std::string(300 * 2400, '\x0f')),
         {180, 180}},
        // Shown at 72 pixels per inch.
        {"400 x 400 RGB", rgb_image(400, 400), {400, 400}},
        {"already smaller than a JPEG",
         stream("/Type /XObject /Subtype /Image /Width 409 /Height 409 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                "/Filter /FlateDecode",
                deflated(flat)),
         {409, 409}},
    };
    for (const Case& c : cases) {
        mu::Document doc = page_with({c.image}, c.drawn);
        const ImageFacts before = facts_of(doc, 5);
        for (const ShrinkTarget& level : kLevels)
            EXPECT_EQ(compress_images(doc, level).images, 0) << c.kind;
        const ImageFacts after = facts_of(doc, 5);
        EXPECT_EQ(after.filter, before.filter) << c.kind;
        EXPECT_EQ(after.stored, before.stored) << c.kind;
    }
}

// Of images whose size on the page is not known, only the longest edge is held.
TEST(CompressImages, ScalesLargeImagesAndReencodesHeavyOnesAtTheirSize) {
    struct Case {
        int w, h, max_edge;
        int out_w, out_h;
    };
    const Case cases[] = {
        {2000, 1500, 1600, 1600, 1200},
        {2000, 1500, 2200, 2000, 1500},  // 9 000 000 bytes of samples
        {409, 409, 1600, 409, 409},      // 501 843 bytes
        {1500, 3000, 1100, 550, 1100},
    };
    for (const Case& c : cases) {
        mu::Document doc = page_with({rgb_image(c.w, c.h)}, {0, 0});
        EXPECT_EQ(compress_images(doc, {c.max_edge, 65}).images, 1) << c.w << "x" << c.h;
        const ImageFacts after = facts_of(doc, 5);
        EXPECT_EQ(after.width, c.out_w);
        EXPECT_EQ(after.height, c.out_h);
    }
}

// A 600 x 400 photo with its soft mask, drawn 2 x 1⅓ inches large on one page (300 pixels per
// inch) and half that on another: the largest draw decides, and the mask follows its image. A
// known resolution is kept whatever the longest edge (a page at 150 ppi is more than 1600 high).
TEST(CompressImages, ScalesImagesToTheResolutionTheyAreShownAt) {
    const std::string mask = stream(
        "/Type /XObject /Subtype /Image /Width 600 /Height 400 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        samples(600, 400, [](int x, int) { return bytes({x < 300 ? 255 : 40}); }));
    struct Case {
        ShrinkTarget level;
        int out_w, out_h;
    };
    const Case cases[] = {
        {kLevels[0], 600, 400},  // 300 ppi kept: re-encoded at its size, for its 720 000 bytes
        {kLevels[1], 300, 200},
        {kLevels[2], 192, 128},
        {{100, 65, 300}, 600, 400},
    };
    for (const Case& c : cases) {
        mu::Document doc =
            document_with({{72, 48}, {144, 96}}, first_free(2), {rgb_image(600, 400, " /SMask 8 0 R"), mask});
        EXPECT_EQ(compress_images(doc, c.level).images, 1) << c.level.ppi;
        const ImageFacts after = facts_of(doc, 7);
        EXPECT_EQ(std::pair(after.width, after.height), std::pair(c.out_w, c.out_h)) << c.level.ppi;
        EXPECT_EQ(after.smask_width, c.out_w) << c.level.ppi;
    }
}

// Images small enough to keep their size: a JPEG 2000 or CMYK image becomes a JPEG where that
// looks the same, and keeps its data where the JPEG would show its loss.
TEST(CompressImages, JpegTwoThousandAndCmykBecomeJpegWhereThatLooksTheSame) {
    const int w = 200, h = 150;
    const std::string cmyk =
        "/Type /XObject /Subtype /Image /Width 200 /Height 150 /ColorSpace /DeviceCMYK "
        "/BitsPerComponent 8";
    std::mt19937 random(7);
    const std::vector<std::pair<std::string, const char*>> cases = {
        {jpeg2000_image(w, h), "DCTDecode"},
        {stream(cmyk, samples(w, h,
                              [&](int x, int y) {
                                  return bytes({x * 200 / w, y * 150 / h, 60, 20});
                              })),
         "DCTDecode"},
        {stream(cmyk, samples(w, h,
                              [&](int, int) {
                                  return bytes({int(random() % 256), int(random() % 256), 0, 0});
                              })),
         ""},
    };
    for (const auto& [image, filter] : cases) {
        mu::Document doc = page_with({image});
        const ImageFacts before = facts_of(doc, 5);
        compress_images(doc);
        const ImageFacts after = facts_of(doc, 5);
        EXPECT_EQ(after.filter, filter);
        EXPECT_EQ(std::pair(after.width, after.height), std::pair(w, h));
        if (after.filter == before.filter) {
            EXPECT_EQ(after.stored, before.stored);
        }
    }
}

TEST(CompressImages, AnImageOnEveryPageIsHandledOnceAndAFailingOneIsSkipped) {
    const int logo = first_free(3);
    // 360 pixels per inch on every page.
    mu::Document shared = document_with({{360, 120}, {360, 120}, {360, 120}}, logo, {rgb_image(1800, 600)});
    EXPECT_EQ(compress_images(shared).images, 1);
    EXPECT_EQ(facts_of(shared, logo).width, 750);

    // A JPEG whose data is not a JPEG: skipped, and the good image after it is still done.
    const int broken = first_free(1);
    const std::string not_a_jpeg = stream(
        "/Type /XObject /Subtype /Image /Width 3000 /Height 2000 "
        "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
        "no jpeg here");
    mu::Document doc = document_with({{}}, broken, {not_a_jpeg, rgb_image(1800, 600)});
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* resources = pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, doc.pdf(), 0), "Resources/XObject");
        pdf_dict_puts_drop(ctx, resources, "Im2", pdf_new_indirect(ctx, doc.pdf(), broken + 1, 0));
    });
    EXPECT_EQ(compress_images(doc).images, 1);
    EXPECT_EQ(facts_of(doc, broken).filter, "DCTDecode");
    EXPECT_EQ(facts_of(doc, broken).width, 3000);
    EXPECT_EQ(facts_of(doc, broken + 1).width, 1600) << "not drawn: only the longest edge holds it";
}

TEST(CompressImages, ALargeSoftMaskIsScaledWithItsImage) {
    const std::string mask = stream(
        "/Type /XObject /Subtype /Image /Width 2400 /Height 1800 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        samples(2400, 1800, [](int x, int) { return bytes({x < 1200 ? 255 : 0}); }));
    mu::Document doc = page_with({rgb_image(2400, 1800, " /SMask 6 0 R"), mask}, {0, 0});
    EXPECT_EQ(compress_images(doc).images, 1);
    const ImageFacts after = facts_of(doc, 5);
    EXPECT_EQ(after.smask, 6);
    EXPECT_EQ(after.smask_width, 1600);
    EXPECT_EQ(facts_of(doc, 6).filter, "FlateDecode");
}

TEST(ShrinkDocument, IsOneUndoableChangeThatCountsReplacedImages) {
    Session session;
    session.adopt(page_with({rgb_image(2000, 1500)}, {0, 0}), std::nullopt, "");
    const mu::Bytes before = session.snapshot();
    const ShrinkReport report = session.mutate([](mu::Document& doc) { return shrink_document(doc, {1600, 65}); });
    EXPECT_EQ(report.images, 1);
    EXPECT_GT(report.image_bytes, 8'000'000u);
    EXPECT_EQ(facts_of(session.doc(), 5).width, 1600);
    session.undo();
    EXPECT_EQ(facts_of(session.doc(), 5).width, 2000);
    EXPECT_EQ(session.snapshot().size(), before.size());
}

TEST(ShrinkSummary, SizesWithADecimalCommaAndTheCount) {
    EXPECT_EQ(shrink_summary(3'500'000, 900'000, 4), "3,3 MB → 879 KB. 4 resim yeniden sıkıştırıldı.");
    EXPECT_EQ(shrink_summary(20'480, 20'480, 0), "20 KB → 20 KB. 0 resim yeniden sıkıştırıldı.");
    // What the images do not account for is the data removed.
    EXPECT_EQ(removed_data_line(400'000, 60'000, {1, 2'000}), "Gereksiz veriler kaldırıldı: 330 KB.");
    EXPECT_EQ(removed_data_line(400'000, 60'000, {2, 340'000}), "");
    EXPECT_EQ(removed_data_line(400'000, 399'100, {}), "");
    EXPECT_EQ(removed_data_line(20'000, 20'400, {}), "") << "grown";
}

}  // namespace
}  // namespace velumo::engine
