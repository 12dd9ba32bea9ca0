#pragma once
// How finely the pages show each image: its pixels per inch where a page draws it largest.

#include <unordered_map>

#include "mupdf/document.h"

namespace velumo::engine {

// Image object number -> the fewest pixels per inch at which any page, its annotations included,
// draws the image (along the image's coarser axis). An image is left out when nothing is known
// of its size on the page: when no page draws it visibly, only inside a soft mask, or on a page
// that cannot be read through. Throws mu::Error.
std::unordered_map<int, double> shown_resolutions(const mu::Document& doc);

}  // namespace velumo::engine
