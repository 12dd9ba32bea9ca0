#include "annotation_operations.h"

#include "detail/page_steps.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/annotations/annotations_moves.h"
#include "engine/annotations/annotations_redaction.h"
#include "engine/annotations/annotations_shapes.h"
#include "engine/annotations/annotations_text_box.h"

namespace velumo::ops {

ObjectPlace add_note(mu::Document& doc, int page, Point point, std::string_view text) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_note(p, point, text); });
}

ObjectPlace mark_words(mu::Document& doc, int page, const Rect& rect, std::string_view kind) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::mark_words(p, rect, kind); });
}

ObjectPlace add_rect(mu::Document& doc, int page, const Rect& rect) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_rect_annot(p, rect); });
}

ObjectPlace add_ink(mu::Document& doc, int page, const std::vector<Point>& points) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_ink(p, points); });
}

void redact(mu::Document& doc, int page, const Rect& rect) {
    _on_page(doc, page, [&](pdf_page* p) { engine::redact_rect(p, rect); });
}

ObjectPlace add_text_box(mu::Document& doc, int page, const Rect& rect, std::string_view text, double size,
                         const Rgb& color) {
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_movable_text(p, rect, text, size, color); });
}

void update_text_box(mu::Document& doc, int page, int xref, std::string_view text, std::optional<double> size,
                     std::optional<Rgb> color) {
    _on_page(doc, page, [&](pdf_page* p) {
        engine::TextBoxStyle style;
        if (!size || !color)
            if (auto annot = engine::annot_by_xref(p, xref))
                style = engine::stored_text_box_style(annot.get());
        engine::update_movable_text(p, xref, text, size.value_or(style.size), color.value_or(style.color));
    });
}

ObjectPlace move_annot(mu::Document& doc, int page, int xref, double dx, double dy) {
    return _made_on_page(doc, page,
                         [&](pdf_page* p) { return engine::annot_by_xref(p, engine::move_annot(p, xref, dx, dy)); });
}

void delete_annot(mu::Document& doc, int page, int xref) {
    _on_page(doc, page, [&](pdf_page* p) { engine::delete_annot(p, xref); });
}

}  // namespace velumo::ops
