#pragma once
// Rendering a page to pixels, for the viewer, thumbnails, printing and export.

#include <cstdint>
#include <vector>

#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// Pixels of a rendered page, rows top to bottom, `stride` bytes apart; RGB unless `components`
// says otherwise (1 grey, 3 RGB, 4 RGBA with `alpha`).
struct PagePixels {
    int width = 0;
    int height = 0;
    int stride = 0;
    int components = 3;
    bool alpha = false;
    std::vector<std::uint8_t> samples;
};

// The page as displayed (rotation and crop box applied) at `scale` pixels per point, RGB without
// alpha on a white background. Throws Failure ("Resim çok büyük…", images::check_pixel_count) for
// more pixels than the program's limit, mu::Error when MuPDF cannot render it; so do the others.
PagePixels render_page(const mu::Document& doc, int page_index, double scale);
// The same as MuPDF's pixmap, for work that hands it on to MuPDF.
mu::PixmapHolder render_pixmap(const mu::Document& doc, int page_index, double scale);

// The width and height in pixels of the page rendered at `scale`, as render_page makes it.
struct PixelSize {
    int width = 0;
    int height = 0;
};
PixelSize page_pixel_size(const mu::Document& doc, int page_index, double scale);

// render_page into memory the caller owns, with no copy: `samples` holds `size.height` rows of
// `size.width` RGB pixels, `stride` bytes apart (a size from page_pixel_size; a smaller one crops).
// Throws mu::Error when MuPDF cannot render the page.
void render_page_into(const mu::Document& doc, int page_index, double scale, PixelSize size, std::uint8_t* samples,
                      int stride);

}  // namespace velumo::engine
