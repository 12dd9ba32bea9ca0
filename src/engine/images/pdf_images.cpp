/*
 * Turns a picture into a MuPDF image by one of three routes: an upright JPEG passes its encoded
 * bytes on, a turned JPEG is encoded again, and everything else is decoded into a pixmap. On the
 * decoded route colour and alpha become two images, the second attached to the first as its mask.
 */
#include "pdf_images.h"

#include <cstddef>

namespace velumo::engine {

namespace {

mu::ImageHolder image_from_samples(const images::Picture& picture, const mu::ImageHolder& mask) {
    const int w = picture.width();
    const int h = picture.height();
    const int n = picture.bands();
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap(ctx, n == 1 ? fz_device_gray(ctx) : fz_device_rgb(ctx), w, h, nullptr, 0);
    }));
    fz_pixmap* pix = pixmap.get();
    unsigned char* samples = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_samples(ctx, pix); });
    // The length counts no row padding and must match the pixmap, which has 1 or 3 components: 10
    // × 4 in RGB gives 120 bytes. Alpha therefore has to be split off before this function is
    // called.
    picture.write_samples(samples,
                          static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(n));
    return mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_pixmap(ctx, pix, mask.get()); }));
}

// The picture decoded into 8-bit gray or RGB samples; an alpha band becomes the image's soft mask.
mu::ImageHolder decoded_image(const images::Picture& picture) {
    images::Picture pixels = picture.to_8bit();
    mu::ImageHolder mask;
    if (pixels.has_alpha())
        mask = image_from_samples(pixels.alpha(), mu::ImageHolder());
    return image_from_samples(pixels.colour(), mask);
}

mu::ImageHolder compressed_image(fz_buffer* encoded) {
    return mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_buffer(ctx, encoded); }));
}

}  // namespace

mu::ImageHolder embeddable_image(const images::Picture& picture, const std::function<mu::BufferHolder()>& file_data) {
    if (picture.format() != images::Format::jpeg)
        return decoded_image(picture);
    if (picture.stored_upright())
        return compressed_image(file_data().get());
    // The samples are already upright, so the new data needs no orientation; alpha is left out
    // because jpeg() takes 1 or 3 bands.
    const std::vector<unsigned char> upright = picture.to_8bit().colour().jpeg(95);
    auto buffer = mu::BufferHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_buffer_from_copied_data(ctx, upright.data(), upright.size()); }));
    return compressed_image(buffer.get());
}

}  // namespace velumo::engine
