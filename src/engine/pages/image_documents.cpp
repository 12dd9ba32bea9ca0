/*
 * Builds a PDF with one A4 page per image. pages_from_images opens each file and passes the
 * picture to append_image_page, which works out the placement, embeds the image and writes a short
 * content stream that draws it; _append_page then adds the page to the document. The title is set
 * once at least one page exists.
 */
#include <algorithm>

#include "core/errors.h"
#include "detail/new_document_steps.h"
#include "engine/images/images.h"
#include "engine/images/pdf_images.h"
#include "mupdf/guard.h"
#include "new_documents.h"

// pages_from_images, apart from the other new documents: only it needs the image library.

namespace velumo::engine {

namespace {

constexpr fz_rect kA4Landscape = {0, 0, 842, 595};
constexpr double kImageMargin = 24;

void append_image_page(mu::Document& doc, const std::string& path, const images::Picture& picture) {
    const double w = picture.width();
    const double h = picture.height();
    const fz_rect media = w > h ? kA4Landscape : _kA4Portrait;
    const double area_w = media.x1 - 2 * kImageMargin;
    const double area_h = media.y1 - 2 * kImageMargin;
    // The smaller ratio makes both sides fit. A 1600 × 800 image gets a landscape page with an
    // area of 794 × 547, so scale is 0.49625, the shown size 794 × 397, left 24 and bottom 99.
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
    auto image_ref =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, d, image.get()); }));
    auto resources = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, d, 1); }));
    auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_new_buffer(ctx, 64); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources.get(), PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "Im0", image_ref.get());
        // An image is drawn in the unit square, so the matrix carries its full size in points as
        // well as its position.
        fz_append_printf(ctx, contents.get(), "q %g 0 0 %g %g %g cm /Im0 Do Q\n", shown_w, shown_h, left, bottom);
    });
    _append_page(doc, media, resources.get(), contents.get());
}

}  // namespace

mu::Document pages_from_images(const std::vector<std::string>& paths) {
    mu::Document doc = mu::Document::create();
    int made = 0;
    for (const std::string& path : paths) {
        images::Picture picture = images::Picture::open_file(path);
        // A zero side would be a divisor in the scale.
        if (picture.width() == 0 || picture.height() == 0)
            continue;
        append_image_page(doc, path, picture);
        ++made;
    }
    // An empty list of paths ends here too.
    if (made == 0)
        throw Failure("Seçilen resimler okunamadı.");
    _set_document_info(doc, "Resimlerden PDF");
    return doc;
}

}  // namespace velumo::engine
