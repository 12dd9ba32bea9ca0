#pragma once
// Redaction that removes content for good. Page space. Throws mu::Error when MuPDF fails; run
// inside the session's mutate (undo can bring the content back while the document is open).

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// Removes from page `page` (counted from 0) what lies under rect and paints the area black: the
// characters it touches, the pixels of images under it (the images stay), and drawn paths that
// lie wholly inside it (paths only partly inside stay). Links and FreeText annotations touching the area go
// too. Other redaction marks pending on the page stay, and so does what they cover.
void redact_rect(mu::Document& doc, int page, const Rect& rect);

}  // namespace velumo::engine
