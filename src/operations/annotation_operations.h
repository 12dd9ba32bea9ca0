#pragma once
// The annotations of one page, for the window and velumo-cli alike: adding, changing, moving and
// deleting them. Pages count from 0; points and rectangles are page space. Each operation loads
// its page; one that makes an annotation returns its place (object_place.h).

#include <optional>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "operations/object_place.h"

namespace velumo::ops {

ObjectPlace add_note(mu::Document& doc, int page, Point point, std::string_view text);
// kind "highlight", "underline" or "strike": the whole words the rectangle touches, or the
// rectangle itself over empty space.
ObjectPlace mark_words(mu::Document& doc, int page, const Rect& rect, std::string_view kind);
ObjectPlace add_rect(mu::Document& doc, int page, const Rect& rect);
ObjectPlace add_ink(mu::Document& doc, int page, const std::vector<Point>& points);
// Text, image pixels and the drawings wholly inside the rectangle are removed for good.
void redact(mu::Document& doc, int page, const Rect& rect);

ObjectPlace add_text_box(mu::Document& doc, int page, const Rect& rect, std::string_view text, double size,
                         const Rgb& color);
// New text for the text box `xref`; the size and colour it stores unless given.
void update_text_box(mu::Document& doc, int page, int xref, std::string_view text, std::optional<double> size,
                     std::optional<Rgb> color);

// Returns the annotation's place after the move (ink is rebuilt as a new annotation).
ObjectPlace move_annot(mu::Document& doc, int page, int xref, double dx, double dy);
void delete_annot(mu::Document& doc, int page, int xref);

}  // namespace velumo::ops
