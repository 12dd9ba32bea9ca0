/*
 * Checks how saving merges equal objects, how false page counts and rebuilt files are reported,
 * and that two ways of rendering a page agree. The saving test builds a document with known
 * duplicates, sends it through a Session and saved_bytes, then reopens the result and compares
 * object numbers read straight from MuPDF. The rendering tests compare a returned copy with pixels
 * drawn into the caller's memory, and check the size limit on both routes.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/document/document_checks.h"
#include "engine/document/page_render.h"
#include "mupdf/guard.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/failure_of.h"
#include "support/hostile_files.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Reads the number of the reference without following it, so pages that share one content stream
// give the same number. Anything that is not a reference gives 0.
int contents_of(const mu::Document& doc, int page) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_num(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, page), PDF_NAME(Contents)));
    });
}

int page_object(const mu::Document& doc, int page) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_lookup_page_obj(ctx, d, page)); });
}

// The length of the cross-reference table, which includes entry 0, so it serves to compare two
// files and not as a count of real objects.
int object_count(const mu::Bytes& bytes) {
    mu::Document doc = mu::Document::open_bytes(bytes);
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, d); });
}

mu::Document open(const test::HostileFile& file) {
    return mu::Document::open_bytes(mu::Bytes(file.bytes.begin(), file.bytes.end()));
}

// Pages 1-3 carry equal content streams of their own, page 4 one of the same length that differs;
// pages 5 and 6 are equal page objects.
TEST(Saving, EqualObjectsAndStreamsMergeWhilePagesStayApart) {
    const std::string same = "BT /F1 24 Tf 72 700 Td (Ayni) Tj ET";
    const std::string other = "BT /F1 24 Tf 72 700 Td (Baka) Tj ET";
    mu::Document doc = test::make_document({{595, 842, same}, {595, 842, same}, {595, 842, same}, {595, 842, other}});
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        // A shallow copy: the new pages point to the same content stream and resources as page 4.
        // Adding it twice gives two objects with equal content, and -1 appends each at the end.
        pdf_obj* copy = pdf_copy_dict(ctx, pdf_lookup_page_obj(ctx, d, 3));
        for (int i = 0; i < 2; ++i) {
            pdf_obj* page = pdf_add_object(ctx, d, copy);
            pdf_insert_page(ctx, d, -1, page);
            // pdf_add_object returned a reference owned here; the page tree holds its own.
            pdf_drop_obj(ctx, page);
        }
        pdf_drop_obj(ctx, copy);
    });
    Session session;
    session.adopt(std::move(doc), std::nullopt, "");

    const mu::Bytes saved = saved_bytes(session);
    mu::Document reopened = mu::Document::open_bytes(saved);
    EXPECT_EQ(test::page_texts(reopened), (std::vector<std::string>{"Ayni", "Ayni", "Ayni", "Baka", "Baka", "Baka"}));
    EXPECT_EQ(contents_of(reopened, 0), contents_of(reopened, 1));
    EXPECT_EQ(contents_of(reopened, 0), contents_of(reopened, 2));
    EXPECT_NE(contents_of(reopened, 0), contents_of(reopened, 3));
    // The set keeps one entry for each distinct number, so six entries mean that no two pages
    // became one object, equal or not.
    std::set<int> pages;
    for (int i = 0; i < 6; ++i)
        pages.insert(page_object(reopened, i));
    EXPECT_EQ(pages.size(), 6u);

    // Merged: the three equal content streams, and the four pages' equal resource dictionaries.
    mu::WriteOptions unmerged = session.save_options();
    // In MuPDF, level 2 drops unused objects and renumbers the rest; merging duplicates starts at
    // level 3.
    unmerged.garbage = 2;
    unmerged.object_streams = unmerged.compress;
    // Three equal streams become one, which saves 2, and four resource dictionaries become one,
    // which saves 3.
    EXPECT_EQ(object_count(mu::Document::open_bytes(session.snapshot()).write(unmerged)), object_count(saved) + 2 + 3);

    // Saved again from its merged form, it stays whole.
    EXPECT_EQ(test::page_texts(mu::Document::open_bytes(reopened.write(session.save_options()))),
              test::page_texts(reopened));
}

TEST(DocumentChecks, APageCountThatLiesIsCorrectedAndARebuiltFileIsTold) {
    for (long long claimed : {5'000'000LL, 2'147'483'647LL}) {
        mu::Document lying = open(test::lying_page_count(claimed));
        // The count is right even before settle_page_count runs. Its result tells that the file's
        // own claim was wrong, which alone does not count as a repair.
        EXPECT_EQ(lying.page_count(), 1) << claimed;
        EXPECT_TRUE(settle_page_count(lying)) << claimed;
        EXPECT_FALSE(was_repaired(lying)) << claimed;
    }
    EXPECT_FALSE(settle_page_count(test::make_document({{}})));

    mu::Document cut = open(test::truncated_file());
    settle_page_count(cut);
    EXPECT_TRUE(was_repaired(cut));
    EXPECT_FALSE(was_repaired(test::make_document({{}})));
}

TEST(PageRender, RenderingIntoCallerMemoryMatchesARenderedCopy) {
    mu::Document doc = test::make_document({{300, 200, "BT /F1 24 Tf 20 100 Td (Ayni) Tj ET", 90}});
    const double scale = 1.37;
    const PagePixels copy = render_page(doc, 0, scale);
    const PixelSize size = page_pixel_size(doc, 0, scale);
    ASSERT_EQ(size.width, copy.width);
    ASSERT_EQ(size.height, copy.height);
    // At 1.37 the turned page is about 274 pixels wide: 822 bytes of samples in a row, 824 with
    // the padding.
    const int stride = size.width * 3 + 2;  // rows padded, as an image library may keep them
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(stride) * size.height, 0);
    render_page_into(doc, 0, scale, size, samples.data(), stride);
    // Rows are compared one by one, without the padding, because the two buffers may have
    // different strides.
    for (int row = 0; row < size.height; ++row)
        ASSERT_TRUE(std::equal(copy.samples.begin() + row * copy.stride,
                               copy.samples.begin() + row * copy.stride + size.width * 3,
                               samples.begin() + row * stride))
            << "row " << row;
}

// The largest page a PDF may have (200 × 200 inches) at the export's 144 dpi: 829 million pixels,
// 2.5 GB, refused before a pixel is drawn; its size can be asked, and a smaller scale renders.
TEST(PageRender, APageAboveThePixelLimitIsRefusedAtThatScale) {
    mu::Document doc = test::make_document({{14'400, 14'400, ""}});
    const std::string refused = "Resim çok büyük (28800 × 28800 piksel; en çok 100 milyon piksel).";
    EXPECT_EQ(test::failure_of([&] { render_page(doc, 0, 2.0); }), refused);
    const PixelSize size = page_pixel_size(doc, 0, 2.0);
    EXPECT_EQ(size.width, 28'800);
    // There is no memory behind this buffer, so the refusal has to come before the first write.
    std::vector<std::uint8_t> none;
    EXPECT_EQ(test::failure_of([&] { render_page_into(doc, 0, 2.0, size, none.data(), size.width * 3); }), refused);
    // 7200 × 7200 is about 52 million pixels, below the limit of 100 million.
    EXPECT_EQ(render_page(doc, 0, 0.5).width, 7200);
}

}  // namespace
}  // namespace velumo::engine
