/*
 * Places the image through the engine, then reports where its annotation landed in /Annots.
 */
#include "image_operations.h"

#include "detail/page_steps.h"

namespace velumo::ops {

ObjectPlace place_image(mu::Document& doc, int page, const Rect& rect, const engine::ImageSource& source) {
    return _place_of(doc, page, engine::place_image(doc, page, rect, source));
}

}  // namespace velumo::ops
