/*
 * Makes new documents in two ways: built up from nothing, or cut down from a copy. Blank and image
 * documents start empty and get their pages through append_page, then their title. extract_pages
 * instead writes the source out, reopens the bytes and works on that copy: it adds duplicates for
 * repeated indexes, rearranges the pages and then restores the labels, in that order, since each
 * step relies on the page numbers left by the one before.
 */
#include "new_documents.h"

#include <algorithm>
#include <set>

#include "core/brand.h"
#include "core/errors.h"
#include "engine/base/page_ranges.h"
#include "engine/images/images.h"
#include "engine/images/pdf_images.h"
#include "mupdf/guard.h"
#include "page_copy.h"
#include "page_labels.h"
#include "page_rearrange.h"

namespace velumo::engine {

namespace {

constexpr fz_rect kA4Portrait = {0, 0, 595, 842};
constexpr fz_rect kA4Landscape = {0, 0, 842, 595};
constexpr double kImageMargin = 24;

void set_document_info(mu::Document& doc, const char* title) {
    fz_document* d = doc.fz();
    mu::call([&](fz_context* ctx) noexcept {
        fz_set_metadata(ctx, d, FZ_META_INFO_TITLE, title);
        fz_set_metadata(ctx, d, FZ_META_INFO_CREATOR, brand::APP_NAME);
        fz_set_metadata(ctx, d, FZ_META_INFO_PRODUCER, brand::APP_NAME);
    });
}

// Appends a page with the given media box, resources and content stream text.
void append_page(mu::Document& doc, fz_rect media, pdf_obj* resources, fz_buffer* contents) {
    pdf_document* d = doc.pdf();
    auto page = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_page(ctx, d, media, 0, resources, contents); }));
    // pdf_add_page only creates the page object; it joins the page tree here, and -1 means after
    // the last page.
    mu::call([&](fz_context* ctx) noexcept { pdf_insert_page(ctx, d, -1, page.get()); });
}

void append_image_page(mu::Document& doc, const std::string& path, const images::Picture& picture) {
    const double w = picture.width();
    const double h = picture.height();
    const fz_rect media = w > h ? kA4Landscape : kA4Portrait;
    const double area_w = media.x1 - 2 * kImageMargin;
    const double area_h = media.y1 - 2 * kImageMargin;
    // Small images are enlarged as well. A 100 × 100 image is not wider than high, so it gets a
    // portrait page with an area of 547 × 794: scale 5.47, shown size 547 × 547, left 24, bottom
    // 147.5.
    const double scale = std::min(area_w / w, area_h / h);
    const double shown_w = w * scale;
    const double shown_h = h * scale;
    const double left = kImageMargin + (area_w - shown_w) / 2;
    const double bottom = kImageMargin + (area_h - shown_h) / 2;  // PDF space: y up, centred anyway

    mu::ImageHolder image = embeddable_image(picture, [&] {
        const char* name = path.c_str();
        return mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_read_file(ctx, name); }));
    });
    pdf_document* d = doc.pdf();
    auto image_ref = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, d, image.get()); }));
    auto resources = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, d, 1); }));
    auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_new_buffer(ctx, 64); }));
    // The name Im0 must be the same in the resources and in the stream. Each page has its own
    // resource dictionary, so every page can use it.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources.get(), PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "Im0", image_ref.get());
        fz_append_printf(ctx, contents.get(), "q %g 0 0 %g %g %g cm /Im0 Do Q\n", shown_w, shown_h, left, bottom);
    });
    append_page(doc, media, resources.get(), contents.get());
}

}  // namespace

mu::Document new_blank_document() {
    mu::Document doc = mu::Document::create();
    append_page(doc, kA4Portrait, nullptr, nullptr);
    set_document_info(doc, "Adsız");
    return doc;
}

mu::Document pages_from_images(const std::vector<std::string>& paths) {
    mu::Document doc = mu::Document::create();
    int made = 0;
    for (const std::string& path : paths) {
        images::Picture picture = images::Picture::open_file(path);
        if (picture.width() == 0 || picture.height() == 0)
            continue;
        append_image_page(doc, path, picture);
        ++made;
    }
    if (made == 0)
        throw Failure("Seçilen resimler okunamadı.");
    set_document_info(doc, "Resimlerden PDF");
    return doc;
}

mu::Document extract_pages(const mu::Document& doc, const std::vector<int>& indexes) {
    const int count = doc.page_count();
    // All indexes are checked before the costly copy is made. The message counts pages from 1, and
    // the widening keeps the addition from overflowing at the largest int.
    for (int index : indexes)
        if (index < 0 || index >= count)
            throw missing_page(std::to_string(static_cast<long long>(index) + 1));
    if (indexes.empty())
        throw Failure("Geçerli sayfa seçilmedi.");

    // A copy of the whole document, cut down to the pages: MuPDF then keeps the outline entries,
    // links and fields that lead to kept pages and drops the rest.
    mu::Document result = mu::Document::open_bytes(doc.write(mu::WriteOptions{}));
    // Read before any page is added or moved, while positions still match the source's page
    // numbers.
    const auto labels = page_labels(result.pdf());
    std::vector<int> order;
    std::set<int> seen;
    // A page can take only one place in the new order, so a repeat needs a page of its own. With
    // five pages and indexes 2, 0, 2, the second 2 is copied to position 5 and order becomes 2, 0,
    // 5. Copies go to the end so that the indexes still to come keep their meaning.
    for (int index : indexes) {
        if (seen.insert(index).second) {
            order.push_back(index);
        } else {
            int at = result.page_count();
            copy_page(result, index, at);
            order.push_back(at);
        }
    }
    rearrange_pages(result, order);
    // Takes indexes rather than order, because an appended copy's position lies past the labels
    // read earlier, while its index names the page it came from.
    relabel_pages(result.pdf(), labels, indexes);
    // A new document: the source's information does not come along.
    pdf_document* d = result.pdf();
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, pdf_trailer(ctx, d), PDF_NAME(Info)); });
    return result;
}

}  // namespace velumo::engine
