/*
 * Read-only lookups handed to the engine; widget_at joins two of them, first the widget under the
 * point, then the field it belongs to.
 */
#include "page_queries.h"

#include "engine/text/text_geometry.h"

namespace velumo::ops {

std::optional<engine::AnnotInfo> annot_at(const mu::Document& doc, int page, Point point) {
    return engine::annot_info_at(doc, page, point);
}

std::optional<WidgetFacts> widget_at(const mu::Document& doc, int page, Point point) {
    const std::optional<engine::WidgetInfo> widget = engine::widget_info_at(doc, page, point);
    if (!widget)
        return std::nullopt;
    // The field is found by the object number just read, so both records describe the same widget.
    return WidgetFacts{*widget, engine::field_of_widget(doc, page, widget->xref)};
}

std::optional<engine::TextBoxStyle> text_box_style(const mu::Document& doc, int page, int xref) {
    return engine::stored_text_box_style(doc, page, xref);
}

std::vector<engine::PageWord> words(const mu::Document& doc, int page, const std::optional<Rect>& within) {
    // Only a missing rectangle means the whole page; an empty one still goes to the overlap
    // search.
    return within ? engine::words_overlapping(doc, page, *within) : engine::page_words(doc, page);
}

}  // namespace velumo::ops
