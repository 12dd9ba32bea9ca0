#include "detail/export_pictures.h"

#include <algorithm>
#include <cmath>

namespace velumo::engine {

namespace {

// A converted picture keeps the image's own resolution, up to this many pixels on its longer side:
// the Word page shows it at most 6.3 inches wide.
constexpr double MAX_CONVERTED_SIDE = 3000;

mu::Bytes bytes_of(fz_buffer* buffer) {
    unsigned char* data = nullptr;
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer, &data); });
    return mu::Bytes(data, data + size);
}

bool upright(const fz_matrix& m) { return m.a > 0 && m.d > 0 && std::abs(m.b) < 1e-3 && std::abs(m.c) < 1e-3; }

// The stored JPEG file, when a reader of that file alone sees what the page shows.
std::optional<docx::Picture> stored_jpeg(fz_image* image, const fz_matrix& placement) {
    if (image->mask || image->imagemask || image->use_colorkey || image->use_decode || image->orientation > 1 ||
        !upright(placement))
        return std::nullopt;
    struct Stored {
        fz_buffer* buffer;
        bool usable;
    };
    Stored stored = mu::call([&](fz_context* ctx) noexcept {
        fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
        fz_colorspace* cs = image->colorspace;
        bool plain_colours = cs && (fz_colorspace_is_rgb(ctx, cs) || fz_colorspace_is_gray(ctx, cs));
        bool usable = compressed && compressed->buffer && compressed->params.type == FZ_IMAGE_JPEG &&
                      compressed->params.u.jpeg.color_transform == -1 && plain_colours;
        return Stored{usable ? compressed->buffer : nullptr, usable};
    });
    if (!stored.usable)
        return std::nullopt;
    return docx::Picture{bytes_of(stored.buffer), docx::PictureFormat::jpeg, image->w, image->h};
}

// An RGB pixmap of w x h pixels cleared to white, with a draw device on it.
struct Canvas {
    mu::PixmapHolder pixmap;
    mu::DeviceHolder device;
};

Canvas white_canvas(int w, int h) {
    Canvas canvas;
    canvas.pixmap = mu::PixmapHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_pixmap(ctx, fz_device_rgb(ctx), w, h, nullptr, 0); }));
    fz_pixmap* pix = canvas.pixmap.get();
    mu::call([&](fz_context* ctx) noexcept { fz_clear_pixmap_with_value(ctx, pix, 255); });
    canvas.device = mu::DeviceHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_draw_device(ctx, fz_identity, pix); }));
    return canvas;
}

docx::Picture png_of(fz_pixmap* pix, int w, int h) {
    auto png = mu::BufferHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_buffer_from_pixmap_as_png(ctx, pix, fz_default_color_params); }));
    return {bytes_of(png.get()), docx::PictureFormat::png, w, h};
}

// The image drawn as the page draws it, at its own resolution, over white.
docx::Picture drawn_png(fz_image* image, const fz_matrix& placement, const fz_rect& box) {
    const double width = box.x1 - box.x0, height = box.y1 - box.y0;
    double scale = std::sqrt(static_cast<double>(image->w) * image->h / (width * height));
    scale = std::min(scale, MAX_CONVERTED_SIDE / std::max(width, height));
    const int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(height * scale)));
    const auto s = static_cast<float>(scale);
    const fz_matrix to_pixels = fz_concat(fz_concat(placement, fz_translate(-box.x0, -box.y0)), fz_scale(s, s));
    Canvas canvas = white_canvas(w, h);
    fz_pixmap* pix = canvas.pixmap.get();
    fz_device* dev = canvas.device.get();
    // A soft mask is a clip around the image, as MuPDF's PDF interpreter applies it.
    fz_image* mask = image->mask;
    if (mask)
        mu::call([&](fz_context* ctx) noexcept { fz_clip_image_mask(ctx, dev, mask, to_pixels, fz_infinite_rect); });
    mu::call([&](fz_context* ctx) noexcept {
        // A stencil mask has no colours of its own; the page's fill colour is not kept, so it is black.
        if (image->colorspace) {
            fz_fill_image(ctx, dev, image, to_pixels, 1, fz_default_color_params);
        } else {
            const float black = 0;
            fz_fill_image_mask(ctx, dev, image, to_pixels, fz_device_gray(ctx), &black, 1, fz_default_color_params);
        }
    });
    mu::call([&](fz_context* ctx) noexcept {
        if (mask)
            fz_pop_clip(ctx, dev);
        fz_close_device(ctx, dev);
    });
    return png_of(pix, w, h);
}

}  // namespace

std::optional<docx::Picture> block_picture(const fz_stext_block* block) {
    fz_image* image = block->u.i.image;
    if (!image || image->w <= 0 || image->h <= 0)
        return std::nullopt;
    if (auto jpeg = stored_jpeg(image, block->u.i.transform))
        return jpeg;
    return drawn_png(image, block->u.i.transform, block->bbox);
}

docx::Picture area_picture(pdf_page* page, const fz_rect& area) {
    constexpr float scale = 2;  // 144 dpi, as the PNG export
    const int w = std::max(1, static_cast<int>(std::ceil((area.x1 - area.x0) * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil((area.y1 - area.y0) * scale)));
    Canvas canvas = white_canvas(w, h);
    fz_device* dev = canvas.device.get();
    const fz_matrix to_pixels = fz_concat(fz_translate(-area.x0, -area.y0), fz_scale(scale, scale));
    mu::call([&](fz_context* ctx) noexcept {
        fz_run_page(ctx, &page->super, dev, to_pixels, nullptr);
        fz_close_device(ctx, dev);
    });
    return png_of(canvas.pixmap.get(), w, h);
}

}  // namespace velumo::engine
