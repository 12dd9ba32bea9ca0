#include "page_queries.h"

#include "engine/annotations/annotation_lookup.h"
#include "engine/text/text_geometry.h"

namespace velumo::ops {

std::optional<engine::AnnotInfo> annot_at(const mu::Document& doc, int page, Point point) {
    mu::PageHolder p = doc.load_page(page);
    auto annot = engine::annot_at(p.get(), point);
    if (!annot)
        return std::nullopt;
    return engine::annot_info(annot.get());
}

std::optional<WidgetFacts> widget_at(const mu::Document& doc, int page, Point point) {
    mu::PageHolder p = doc.load_page(page);
    auto widget = engine::widget_at(p.get(), point);
    if (!widget)
        return std::nullopt;
    return WidgetFacts{engine::widget_info(widget.get()), engine::field_of_widget(widget.get())};
}

std::optional<engine::TextBoxStyle> text_box_style(const mu::Document& doc, int page, int xref) {
    mu::PageHolder p = doc.load_page(page);
    auto annot = engine::annot_by_xref(p.get(), xref);
    if (!annot)
        return std::nullopt;
    return engine::stored_text_box_style(annot.get());
}

std::vector<engine::PageWord> words(const mu::Document& doc, int page, const std::optional<Rect>& within) {
    return within ? engine::words_overlapping(doc, page, *within) : engine::page_words(doc, page);
}

}  // namespace velumo::ops
