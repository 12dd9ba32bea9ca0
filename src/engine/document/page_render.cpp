/*
 * Turns a page into RGB pixels, either in a pixmap MuPDF allocates or in memory the caller owns.
 * Both ways measure the page through place, which rounds the scaled page bounds to whole pixels,
 * and both check the pixel count before any pixels are made. render_page copies the samples of
 * render_pixmap into a plain vector.
 */
#include "page_render.h"

#include <cstring>

#include "engine/images/pixel_limit.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

PagePixels pixels_of(fz_pixmap* pix) {
    struct Shape {
        int width, height, stride, components, alpha;
        unsigned char* samples;
    };
    Shape shape = mu::call([&](fz_context* ctx) noexcept {
        return Shape{
            fz_pixmap_width(ctx, pix),      fz_pixmap_height(ctx, pix), static_cast<int>(fz_pixmap_stride(ctx, pix)),
            fz_pixmap_components(ctx, pix), fz_pixmap_alpha(ctx, pix),  fz_pixmap_samples(ctx, pix)};
    });
    PagePixels pixels{shape.width, shape.height, shape.stride, shape.components, shape.alpha != 0, {}};
    // The stride is widened before multiplying, so the byte count of a large picture is not
    // computed in int.
    pixels.samples.assign(shape.samples, shape.samples + static_cast<std::size_t>(shape.stride) * shape.height);
    return pixels;
}

struct Placed {
    mu::FzPageHolder page;
    fz_matrix ctm;  // page space to pixels, the rendered area's corner at (0, 0)
    fz_irect area;
};

Placed place(const mu::Document& doc, int page_index, double scale) {
    fz_document* d = doc.fz();
    auto page =
        mu::FzPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_page(ctx, d, page_index); }));
    fz_page* p = page.get();
    const float s = static_cast<float>(scale);
    // Rounding goes outwards so that partly covered pixels count: bounds of 595.28 by 841.89 at
    // scale 1 give an area of 596 by 842.
    const fz_irect area = mu::call([&](fz_context* ctx) noexcept {
        return fz_round_rect(fz_transform_rect(fz_bound_page(ctx, p), fz_scale(s, s)));
    });
    // fz_concat applies its left matrix first, so the shift is in pixels: with area.x0 at 10,
    // pixel column 10 lands in column 0.
    const fz_matrix ctm =
        fz_concat(fz_scale(s, s), fz_translate(static_cast<float>(-area.x0), static_cast<float>(-area.y0)));
    return {std::move(page), ctm, area};
}

}  // namespace

mu::PixmapHolder render_pixmap(const mu::Document& doc, int page_index, double scale) {
    const Placed placed = place(doc, page_index, scale);
    const fz_irect& area = placed.area;
    // Widened before subtracting, as the difference of two extreme int coordinates may not fit an
    // int.
    images::check_pixel_count(static_cast<long long>(area.x1) - area.x0, static_cast<long long>(area.y1) - area.y0, "");
    fz_page* page = placed.page.get();
    const float s = static_cast<float>(scale);
    // Only the scale is passed: this call gives the pixmap the page's own origin, so the shift in
    // ctm is not needed.
    return mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_from_page(ctx, page, fz_scale(s, s), fz_device_rgb(ctx), 0);
    }));
}

PagePixels render_page(const mu::Document& doc, int page_index, double scale) {
    return pixels_of(render_pixmap(doc, page_index, scale).get());
}

PixelSize page_pixel_size(const mu::Document& doc, int page_index, double scale) {
    const Placed placed = place(doc, page_index, scale);
    return {placed.area.x1 - placed.area.x0, placed.area.y1 - placed.area.y0};
}

void render_page_into(const mu::Document& doc, int page_index, double scale, PixelSize size, std::uint8_t* samples,
                      int stride) {
    images::check_pixel_count(size.width, size.height, "");
    const Placed placed = place(doc, page_index, scale);
    fz_page* page = placed.page.get();
    const fz_matrix ctm = placed.ctm;
    // The pixmap borrows samples and does not free them, so they must outlive this call. With no
    // alpha a row needs at least 3 * size.width bytes.
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), size.width, size.height, nullptr, 0, stride, samples);
    }));
    fz_pixmap* pix = pixmap.get();
    // The page paints only its own marks; without this the caller's old bytes would show between
    // them.
    mu::call([&](fz_context* ctx) noexcept { fz_clear_pixmap_with_value(ctx, pix, 0xff); });
    auto device = mu::DeviceHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_draw_device(ctx, fz_identity, pix); }));
    fz_device* dev = device.get();
    // Closing finishes the drawing and has to come before the device is dropped.
    mu::call([&](fz_context* ctx) noexcept {
        fz_run_page(ctx, page, dev, ctm, nullptr);
        fz_close_device(ctx, dev);
    });
}

}  // namespace velumo::engine
