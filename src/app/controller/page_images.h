#pragma once
// Page images and thumbnails of the current document, rendered on the window's thread (pages
// through the page cache). No image holds more than 64 MB of pixels: a page whose image at the
// asked zoom would be larger is rendered at the largest scale that fits, and the canvas draws it
// scaled into its slot, so no zoom makes the program allocate without bound.

#include <QImage>

#include <optional>

#include "controller/page_cache.h"

namespace velumo::app {

class DocumentController;

class PageImages {
public:
    static constexpr qsizetype kMaxImageBytes = qsizetype(64) << 20;

    explicit PageImages(DocumentController& controller) : controller_(controller) {}

    // The page at zoom × ratio pixels per point, inverted when asked. Nothing without a document,
    // for an index outside it, or when MuPDF cannot render the page (the reason goes to standard
    // error; the slot keeps its page label).
    std::optional<QImage> page_image(int index, double zoom, double ratio, bool invert);
    // The page at the thumbnail scale, inverted when asked; nothing as for page_image.
    std::optional<QImage> thumbnail(int index, bool invert);

    void clear() { cache_.clear(); }
    const PageCache& cache() const { return cache_; }

private:
    std::optional<QImage> render(int index, double scale, bool invert);

    DocumentController& controller_;
    PageCache cache_;
};

}  // namespace velumo::app
