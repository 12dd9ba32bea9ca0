/*
 * Covers finding and removing what a PDF carries without showing it: first cut_content on a raw
 * content string, then the search and the removal on whole documents. The main test depends on its
 * order: count, draw, remove, then count and draw again, because the removal changes the document
 * in place. Pixels are compared along with the counts, so a removal that takes visible content
 * with it fails too.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/privacy/hidden_information.h"
#include "engine/privacy/marked_content.h"
#include "mupdf/guard.h"
#include "support/privacy_pdfs.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// The page's own content drawn at 72 dpi, without its annotations (comments and attachment
// icons are things a reader sees, and they go when asked).
std::vector<unsigned char> content_pixels(const mu::Document& doc) {
    auto page = doc.load_page(0);
    pdf_page* p = page.get();
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        // The identity matrix makes one point one pixel, and the final 0 leaves out the alpha
        // channel.
        return fz_new_pixmap_from_page_contents(ctx, &p->super, fz_identity, fz_device_rgb(ctx), 0);
    }));
    fz_pixmap* pix = pixmap.get();
    const std::size_t size = mu::call([&](fz_context* ctx) noexcept {
        return static_cast<std::size_t>(fz_pixmap_stride(ctx, pix)) *
               static_cast<std::size_t>(fz_pixmap_height(ctx, pix));
    });
    unsigned char* samples = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_samples(ctx, pix); });
    // Copied out, because the samples belong to the pixmap, which is released on return.
    return {samples, samples + size};
}

// A map makes the comparison independent of the order in which the kinds are listed.
std::map<HiddenKind, int> counts(const std::vector<HiddenCount>& list) {
    std::map<HiddenKind, int> out;
    for (const HiddenCount& c : list)
        out[c.kind] = c.count;
    return out;
}

TEST(MarkedContent, CutsHiddenSectionsAndDrawingsAndCopiesEverythingElse) {
    // The hidden section holds a nested pair, so the first EMC closes /Tag and only the second
    // closes /Off. The comment, the last string and the image data contain text that looks like
    // operators or delimiters. The image is 2 by 1 at 8 bits, so its data is two bytes, the second
    // a lone parenthesis.
    const std::string content =
        "q /OC /On BDC (kept) Tj EMC /OC /Off BDC BT (gone) Tj /Tag BMC (gone too) Tj EMC ET EMC\n"
        "/Img Do /Hidden Do % a comment /OC /Off BDC\n"
        "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01) EI\n(\\) EMC) Tj Q";
    ContentCut cut;
    cut.section = [](std::string_view name) { return name == "Off"; };
    cut.xobject = [](std::string_view name) { return name == "Hidden"; };
    const CutContent result = cut_content(content, cut);
    // The section counts once, nested pair included, and the drawing of /Hidden once: 1 + 1 = 2.
    EXPECT_EQ(result.removed, 2);
    EXPECT_EQ(result.content,
              "q /OC /On BDC (kept) Tj EMC\n"
              "/Img Do % a comment /OC /Off BDC\n"
              "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01) EI\n(\\) EMC) Tj Q");
}

TEST(HiddenInformation, EveryKindIsFoundCountedAndRemovedWhileThePageLooksTheSame) {
    mu::Document doc = mu::Document::open_bytes(test::document_with_hidden_information());
    const std::map<HiddenKind, int> expected = {
        {HiddenKind::metadata, 2},      {HiddenKind::scripts, 2},      {HiddenKind::attachments, 2},
        {HiddenKind::hidden_layers, 1}, {HiddenKind::comments, 1},     {HiddenKind::hidden_text, 27},
        {HiddenKind::thumbnails, 1},    {HiddenKind::private_data, 1}, {HiddenKind::external_links, 1},
    };
    EXPECT_EQ(counts(find_hidden(doc)), expected);

    const auto before = content_pixels(doc);
    std::set<HiddenKind> all(std::begin(kHiddenKinds), std::end(kHiddenKinds));
    EXPECT_EQ(counts(remove_hidden(doc, all)), expected);
    // An empty map also shows that a kind with nothing found is left out and not listed with a
    // count of 0.
    EXPECT_EQ(counts(find_hidden(doc)), (std::map<HiddenKind, int>{}));

    const std::string text = test::page_text(doc, 0);
    EXPECT_EQ(text, "KORUNAN");
    EXPECT_TRUE(content_pixels(doc) == before);  // the page shows what it showed, pixel for pixel
}

TEST(HiddenInformation, KindsNotAskedForStayAndInvisibleTextOverAScanIsARecognitionLayer) {
    mu::Document doc = mu::Document::open_bytes(test::document_with_hidden_information());
    remove_hidden(doc, {HiddenKind::metadata});
    const auto left = counts(find_hidden(doc));
    EXPECT_EQ(left.count(HiddenKind::metadata), 0u);
    EXPECT_EQ(left.at(HiddenKind::comments), 1);

    // The image is scaled to the full 300 by 300 page, and 3 Tr makes the text over it invisible,
    // as text recognition writes it. Such text must not be reported as hidden.
    mu::Document scan = test::make_document({{300, 300,
                                              "q 300 0 0 300 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q\n"
                                              "BT 3 Tr /F1 12 Tf 20 150 Td (Taranmis metin) Tj ET"}});
    EXPECT_EQ(counts(find_hidden(scan)), (std::map<HiddenKind, int>{}));
}

}  // namespace
}  // namespace velumo::engine
