#pragma once
// Images placed on a page as movable stamps, undistorted and centred in their rectangle: picture
// files and visible signatures. Apart from the other operations, as they need the image library.

#include "core/geometry.h"
#include "engine/annotations/annotations_stamps.h"
#include "mupdf/document.h"
#include "operations/object_place.h"

namespace velumo::ops {

// Pages count from 0; the rectangle is page space.
ObjectPlace place_image(mu::Document& doc, int page, const Rect& rect, const engine::ImageSource& source);

}  // namespace velumo::ops
