/*
 * Renders a page through MuPDF into an RGB pixmap without alpha, and on request copies that pixmap
 * into a plain structure that no longer depends on MuPDF's memory.
 */
#include "page_render.h"

#include <cstring>

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

PagePixels pixels_of(fz_pixmap* pix) {
    struct Shape {
        int width, height, stride, components, alpha;
        unsigned char* samples;
    };
    Shape shape = mu::call([&](fz_context* ctx) noexcept {
        return Shape{fz_pixmap_width(ctx, pix),      fz_pixmap_height(ctx, pix), static_cast<int>(fz_pixmap_stride(ctx, pix)),
                     fz_pixmap_components(ctx, pix), fz_pixmap_alpha(ctx, pix),  fz_pixmap_samples(ctx, pix)};
    });
    PagePixels pixels{shape.width, shape.height, shape.stride, shape.components, shape.alpha != 0, {}};
    // Copies whole rows, padding included, so readers must step by stride, not by width times
    // components. The cast makes the product size_t, which keeps a large picture from overflowing
    // int.
    pixels.samples.assign(shape.samples, shape.samples + static_cast<std::size_t>(shape.stride) * shape.height);
    return pixels;
}

}  // namespace

mu::PixmapHolder render_pixmap(const mu::Document& doc, int page_index, double scale) {
    fz_document* d = doc.fz();
    const float s = static_cast<float>(scale);
    // Scale 1 gives one pixel per point, that is 72 dots per inch.
    return mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_from_page_number(ctx, d, page_index, fz_scale(s, s), fz_device_rgb(ctx), 0);
    }));
}

PagePixels render_page(const mu::Document& doc, int page_index, double scale) {
    return pixels_of(render_pixmap(doc, page_index, scale).get());
}


}  // namespace velumo::engine
