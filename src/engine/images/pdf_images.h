#pragma once
// Images of the image library made ready for pdf_add_image. Throws Failure with the image
// library's message for pixels it cannot decode, and mu::Error when MuPDF fails.

#include "images.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// A JPEG file's own data, kept compressed (DCT): a photo is neither decoded nor recompressed.
mu::ImageHolder compressed_image(fz_buffer* encoded);

// The picture decoded into 8-bit gray or RGB samples; an alpha band becomes the image's soft mask.
mu::ImageHolder decoded_image(const images::Picture& picture);

// Throws Failure (images::check_pixel_count) when the page draws an image of more than
// images::kMaxPixels pixels where it touches `area` (MuPDF's page space), which changing the
// pixels under a redaction would decode whole. Nothing is decoded to find out. Throws mu::Error.
void check_images_under(pdf_page* page, const fz_rect& area);

}  // namespace velumo::engine
