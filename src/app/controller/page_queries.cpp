#include "page_queries.h"

#include "controller/document_controller.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/annotations/object_info.h"
#include "engine/base/page_ranges.h"
#include "engine/document/outline.h"
#include "engine/fonts/editor_font.h"
#include "engine/forms/forms.h"
#include "engine/text/plain_text.h"
#include "engine/text/search.h"
#include "engine/text/text_geometry.h"
#include "session/docstate.h"

namespace velumo::app {

namespace {

QString text_of(const std::string& s) { return QString::fromStdString(s); }

mu::PageHolder load(DocumentController& controller, int page) { return controller.session().doc().load_page(page); }

}  // namespace

std::optional<PageObject> annot_at(DocumentController& controller, int page, Point point) {
    mu::PageHolder p = load(controller, page);
    auto annot = engine::annot_at(p.get(), point);
    if (!annot)
        return std::nullopt;
    const engine::AnnotInfo info = engine::annot_info(annot.get());
    return PageObject{"annot", info.xref, info.rect, text_of(info.type), text_of(info.contents), {}, false, false};
}

std::optional<PageObject> widget_at(DocumentController& controller, int page, Point point) {
    mu::PageHolder p = load(controller, page);
    auto widget = engine::widget_at(p.get(), point);
    if (!widget)
        return std::nullopt;
    const engine::WidgetInfo info = engine::widget_info(widget.get());
    return PageObject{"widget",        info.xref,          info.rect,
                      {},              text_of(info.value), text_of(info.name),
                      info.is_checkbox, info.is_checkbox && engine::checked_value(info.value)};
}

std::optional<TextBoxLook> text_box_look(DocumentController& controller, int page, int xref) {
    mu::PageHolder p = load(controller, page);
    auto annot = engine::annot_by_xref(p.get(), xref);
    if (!annot)
        return std::nullopt;
    const engine::TextBoxStyle style = engine::stored_text_box_style(annot.get());
    return TextBoxLook{style.size, style.color};
}

std::optional<ParagraphRecord> paragraph_at(DocumentController& controller, int page, Point point) {
    return engine::paragraph_at(load(controller, page).get(), point);
}

ParagraphFace paragraph_face(const ParagraphRecord& paragraph) {
    const engine::EditorFace face = engine::editor_face(paragraph);
    return {QString::fromStdString(face.family), face.bold, face.italic};
}

bool vector_text_at(DocumentController& controller, int page, Point point) {
    return engine::vector_text_at(load(controller, page).get(), point);
}

Rect place_rect(DocumentController& controller, int page, Point p1, Point p2, double min_width, double min_height) {
    return engine::place_rect(load(controller, page).get(), p1, p2, min_width, min_height);
}

QString unique_field_name(DocumentController& controller, const QString& prefix) {
    return text_of(engine::unique_field_name(controller.session().doc(), prefix.toStdString()));
}

std::vector<SearchHit> search_document(DocumentController& controller, const QString& query) {
    return engine::search_document(controller.session().doc(), query.toStdString());
}

QString page_text(DocumentController& controller, int page) {
    return text_of(engine::page_plain_text(controller.session().doc(), page));
}

std::vector<int> parse_page_ranges(const QString& text, int page_count) {
    return engine::parse_ranges(text.toStdString(), page_count);
}

std::vector<Bookmark> bookmarks(DocumentController& controller) {
    std::vector<Bookmark> rows;
    for (const auto& entry : engine::read_outline(controller.session().doc()))
        rows.push_back({entry.level, text_of(entry.title), entry.page});
    return rows;
}

}  // namespace velumo::app
