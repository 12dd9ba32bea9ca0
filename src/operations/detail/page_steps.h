#pragma once
// The operations' internal steps: finding where an annotation an operation made sits.

#include "mupdf/document.h"
#include "operations/object_place.h"

namespace velumo::ops {

// The place of the annotation with object number `xref` on page `index`. Throws mu::Error when the
// page does not list it.
ObjectPlace _place_of(const mu::Document& doc, int index, int xref);

}  // namespace velumo::ops
