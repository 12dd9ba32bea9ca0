/*
 * Renders pages of the session's document into QImages. Both public methods check the index first
 * and then share render, which limits the size and turns exceptions into an empty result; only
 * page_image goes through the cache.
 */
#include "page_images.h"

#include <cmath>
#include <iostream>

#include "controller/document_controller.h"
#include "engine/document/page_render.h"
#include "session/docstate.h"

namespace velumo::app {

namespace {

constexpr double kThumbnailScale = 0.16;

qsizetype image_bytes(engine::PixelSize size) {
    // For example, 5 pixels need 15 bytes, padded to 16. Widening before the multiplication keeps
    // large widths from overflowing int.
    const qsizetype stride = (qsizetype(size.width) * 3 + 3) / 4 * 4;  // QImage rows are 4-byte aligned
    return stride * size.height;
}

}  // namespace

std::optional<QImage> PageImages::page_image(int index, double zoom, double ratio, bool invert) {
    if (!controller_.has_pages() || index < 0 || index >= controller_.page_count())
        return std::nullopt;
    Session& session = controller_.session();
    // The key holds the requested zoom, even if render has to use a smaller scale, so repeating
    // the request still hits.
    const auto key = PageCacheKey::make(controller_.document_id(), index, zoom, ratio, invert, session.dirty());
    if (auto cached = cache_.find(key))
        return cached;
    auto image = render(index, zoom * ratio, invert);
    // A failed render is not cached, so the next request tries again.
    if (image)
        cache_.insert(key, *image);
    return image;
}

std::optional<QImage> PageImages::thumbnail(int index, bool invert) {
    if (!controller_.has_pages() || index < 0 || index >= controller_.page_count())
        return std::nullopt;
    return render(index, kThumbnailScale, invert);
}

std::optional<QImage> PageImages::render(int index, double scale, bool invert) {
    const mu::Document& doc = controller_.session().doc();
    try {
        engine::PixelSize size = engine::page_pixel_size(doc, index, scale);
        // Shrunk until it fits: rounding may leave the first try a few rows over.
        while (image_bytes(size) > kMaxImageBytes) {
            // Bytes grow with the square of the scale, hence the root. A 256 MB image at scale 4
            // gets 4 × 0.99 × 0.5 = 1.98, about 63 MB; the 1% margin absorbs rounding.
            scale *= 0.99 * std::sqrt(double(kMaxImageBytes) / double(image_bytes(size)));
            size = engine::page_pixel_size(doc, index, scale);
        }
        if (size.width <= 0 || size.height <= 0)
            return std::nullopt;
        QImage image(size.width, size.height, QImage::Format_RGB888);
        // QImage signals a failed allocation with a null image; throwing sends it to the handler
        // below, which logs it like a failed render.
        if (image.isNull())
            throw std::bad_alloc();
        // The row length is passed along because rows may carry padding.
        engine::render_page_into(doc, index, scale, size, image.bits(), static_cast<int>(image.bytesPerLine()));
        if (invert)
            image.invertPixels(QImage::InvertRgb);
        return image;
    } catch (const std::exception& e) {
        std::cerr << "Sayfa " << index + 1 << " çizilemedi: " << e.what() << std::endl;
        return std::nullopt;
    }
}

}  // namespace velumo::app
