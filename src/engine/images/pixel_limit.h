#pragma once
// The one limit on pixels decoded whole, apart from the image library: the commands that only
// check it load no libvips.

#include <string>

namespace velumo::engine::images {

// Pictures of more pixels are never decoded whole: 100 million pixels (10,000 × 10,000) take
// 300-400 MB once decoded, and a file of a few kilobytes can claim billions. The one limit of the
// program: pictures opened (images.h), the images of a document that redaction or shrinking would
// decode (pdf_images.h, image_shrink.h) and pages rendered to pixels (page_render.h) all keep it.
inline constexpr long long kMaxPixels = 100'000'000;
bool over_pixel_limit(long long width, long long height);
// Throws Failure naming the picture (`name`: its file, or empty) when width × height is more than
// kMaxPixels: "Resim çok büyük (W × H piksel; en çok 100 milyon piksel)."
void check_pixel_count(long long width, long long height, const std::string& name);

}  // namespace velumo::engine::images
