#pragma once
// Images of the image library made ready for pdf_add_image. Throws Failure with the image
// library's message for pixels it cannot decode, and mu::Error when MuPDF fails.

#include <functional>

#include "images.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// The picture opened from an image file as MuPDF embeds it. A JPEG file that shows it upright
// keeps its own data (DCT: neither decoded nor recompressed), which file_data gives, read only
// then. A photo stored turned is encoded afresh upright, as a JPEG of quality 95; any other
// picture is decoded.
mu::ImageHolder embeddable_image(const images::Picture& picture, const std::function<mu::BufferHolder()>& file_data);

// Throws Failure (images::check_pixel_count) when the page draws an image of more than
// images::kMaxPixels pixels where it touches `area` (MuPDF's page space), which changing the
// pixels under a redaction would decode whole. Nothing is decoded to find out. Throws mu::Error.
void check_images_under(pdf_page* page, const fz_rect& area);

}  // namespace velumo::engine
