#include "image_operations.h"

#include "detail/page_steps.h"

namespace velumo::ops {

ObjectPlace place_image(mu::Document& doc, int page, const Rect& rect, const engine::ImageSource& source) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::place_image(p, rect, source); });
}

}  // namespace velumo::ops
