#pragma once
// Text markup over the words of a dragged rectangle, and sticky notes. Pages count from 0; page
// space throughout; each returns the object number of the annotation it made.
// Colours, icons and appearances are MuPDF's defaults for each kind. Each throws Failure with the
// user's message and mu::Error when MuPDF fails; run inside the session's mutate.

#include <string_view>

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// One Highlight, Underline or StrikeOut annotation (kind "highlight", "underline" or "strike")
// with a quadrilateral for each whole word overlapping rect, or rect itself when no word does.
// Any other kind fails with "Bilinmeyen işaret.".
int mark_words(mu::Document& doc, int page, const Rect& rect, std::string_view kind);

// A sticky note (Text annotation, icon "Note") with its top-left corner at point, holding text.
int add_note(mu::Document& doc, int page, Point point, std::string_view text);

}  // namespace velumo::engine
