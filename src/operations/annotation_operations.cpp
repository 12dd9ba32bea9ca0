/*
 * Carries out annotation changes by passing each one to the engine and turning the object number
 * it returns into a place on the page. The engine call has to finish first, because the place is
 * looked up among the annotations the page then lists. Redaction, deletion and text box updates
 * return no place.
 */
#include "annotation_operations.h"

#include "detail/page_steps.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/annotations/annotations_moves.h"
#include "engine/annotations/annotations_redaction.h"
#include "engine/annotations/annotations_shapes.h"
#include "engine/annotations/annotations_text_box.h"
#include "page_queries.h"

namespace velumo::ops {

ObjectPlace add_note(mu::Document& doc, int page, Point point, std::string_view text) {
    return _place_of(doc, page, engine::add_note(doc, page, point, text));
}

ObjectPlace mark_words(mu::Document& doc, int page, const Rect& rect, std::string_view kind) {
    return _place_of(doc, page, engine::mark_words(doc, page, rect, kind));
}

ObjectPlace add_rect(mu::Document& doc, int page, const Rect& rect) {
    return _place_of(doc, page, engine::add_rect_annot(doc, page, rect));
}

ObjectPlace add_ink(mu::Document& doc, int page, const std::vector<Point>& points) {
    return _place_of(doc, page, engine::add_ink(doc, page, points));
}

void redact(mu::Document& doc, int page, const Rect& rect) { engine::redact_rect(doc, page, rect); }

ObjectPlace add_text_box(mu::Document& doc, int page, const Rect& rect, std::string_view text, double size,
                         const Rgb& color) {
    return _place_of(doc, page, engine::add_movable_text(doc, page, rect, text, size, color));
}

void update_text_box(mu::Document& doc, int page, int xref, std::string_view text, std::optional<double> size,
                     std::optional<Rgb> color) {
    engine::TextBoxStyle style;
    // The stored style is read only when a value is missing: with size 14 and no colour, the box
    // gets 14 and its stored colour. If no style can be read, the defaults of TextBoxStyle fill
    // the gap.
    if (!size || !color)
        style = text_box_style(doc, page, xref).value_or(style);
    engine::update_movable_text(doc, page, xref, text, size.value_or(style.size), color.value_or(style.color));
}

ObjectPlace move_annot(mu::Document& doc, int page, int xref, double dx, double dy) {
    // The place is looked up by the number the engine returns, as xref may no longer name the
    // annotation.
    return _place_of(doc, page, engine::move_annot(doc, page, xref, dx, dy));
}

void delete_annot(mu::Document& doc, int page, int xref) { engine::delete_annot(doc, page, xref); }

}  // namespace velumo::ops
