#include "page_scan.h"

#include <cstddef>
#include <vector>

#include "engine/document/page_images.h"
#include "engine/document/page_render.h"
#include "engine/images/images.h"
#include "mupdf/context.h"
#include "mupdf/error.h"

namespace velumo::engine {

namespace {

struct Samples {
    int width, height, components, stride;
    unsigned char* data;
};

Samples samples_of(fz_pixmap* pix) {
    return mu::call([&](fz_context* ctx) noexcept {
        return Samples{fz_pixmap_width(ctx, pix), fz_pixmap_height(ctx, pix), fz_pixmap_components(ctx, pix),
                       static_cast<int>(fz_pixmap_stride(ctx, pix)), fz_pixmap_samples(ctx, pix)};
    });
}

const unsigned char* row_of(const Samples& s, int y) { return s.data + static_cast<std::ptrdiff_t>(y) * s.stride; }

bool single_colour(const Samples& s) {
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* row = row_of(s, y);
        for (int i = 0; i < s.width * s.components; ++i)
            if (row[i] != s.data[i % s.components])
                return false;
    }
    return true;
}

// A picture whose pixels are all neutral (a grey scan) is kept as grey: the same look in a third
// of the data, and the engine reads it faster.
mu::PixmapHolder grey_if_neutral(mu::PixmapHolder rgb) {
    const Samples s = samples_of(rgb.get());
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* row = row_of(s, y);
        for (int x = 0; x < s.width; ++x)
            if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2])
                return rgb;
    }
    auto grey = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap(ctx, fz_device_gray(ctx), s.width, s.height, nullptr, 0);
    }));
    const Samples g = samples_of(grey.get());
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* from = row_of(s, y);
        unsigned char* to = g.data + static_cast<std::ptrdiff_t>(y) * g.stride;
        for (int x = 0; x < s.width; ++x)
            to[x] = from[3 * x];
    }
    return grey;
}

// Decodes the image afresh (not from what MuPDF keeps of an earlier decoding), at an eighth of
// its size where its codec allows; whether that went without a complaint. An image above the
// pixel limit is not decoded here.
bool decodes_cleanly(pdf_document* doc, pdf_obj* ref) {
    mu::call([&](fz_context* ctx) noexcept { pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, ref)); });
    mu::Context& context = mu::Context::current();
    try {
        auto image =
            mu::ImageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_image(ctx, doc, ref); }));
        fz_image* img = image.get();
        if (1LL * img->w * img->h > images::kMaxPixels)
            return true;
        context.take_messages();  // what loading said (of a colour space, say) is not the data's fault
        auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            fz_matrix ctm = fz_scale(float(img->w) / 8, float(img->h) / 8);
            return fz_get_pixmap_from_image(ctx, img, nullptr, &ctm, nullptr, nullptr);
        }));
    } catch (const mu::Error&) {
        return false;
    }
    return context.take_messages().empty();
}

}  // namespace

PageScan scan_page(const mu::Document& doc, int index, int dpi) {
    mu::Context& context = mu::Context::current();
    context.take_messages();
    PageScan scan{render_pixmap(doc, index, dpi / 72.0), false};
    const bool warned = !context.take_messages().empty();
    const std::vector<mu::ObjHolder> images = page_images(doc.pdf(), index);
    if (!images.empty()) {
        if (single_colour(samples_of(scan.picture.get())))
            scan.unreadable = true;
        for (std::size_t i = 0; warned && !scan.unreadable && i < images.size(); ++i)
            scan.unreadable = !decodes_cleanly(doc.pdf(), images[i].get());
    }
    scan.picture = grey_if_neutral(std::move(scan.picture));
    return scan;
}

}  // namespace velumo::engine
