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

}  // namespace velumo::engine
