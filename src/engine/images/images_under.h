#pragma once
// The pixel limit for the images a page draws, read without decoding them (and without the image
// library).

#include "mupdf/document.h"

namespace velumo::engine {

// Throws Failure (images::check_pixel_count) when page `page` (counted from 0) draws an image of
// more than images::kMaxPixels pixels where it touches `area` (MuPDF's page space), which changing
// the pixels under a redaction would decode whole. Nothing is decoded to find out. Throws
// mu::Error.
void check_images_under(const mu::Document& doc, int page, const fz_rect& area);

}  // namespace velumo::engine
