#include "page_queries.h"

#include "controller/document_controller.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/annotations/object_info.h"
#include "engine/base/page_ranges.h"
#include "engine/document/outline.h"
#include "engine/fonts/editor_font.h"
#include "engine/forms/form_fields.h"
#include "engine/forms/forms.h"
#include "engine/text/plain_text.h"
#include "engine/text/search.h"
#include "engine/text/text_geometry.h"
#include "session/docstate.h"

namespace velumo::app {

namespace {

QString text_of(const std::string& s) { return QString::fromStdString(s); }

mu::PageHolder load(DocumentController& controller, int page) { return controller.session().doc().load_page(page); }

PageObject placed(const QString& kind, int xref, const Rect& rect) {
    PageObject object;
    object.kind = kind;
    object.xref = xref;
    object.rect = rect;
    return object;
}

}  // namespace

std::optional<PageObject> annot_at(DocumentController& controller, int page, Point point) {
    mu::PageHolder p = load(controller, page);
    auto annot = engine::annot_at(p.get(), point);
    if (!annot)
        return std::nullopt;
    const engine::AnnotInfo info = engine::annot_info(annot.get());
    PageObject object = placed("annot", info.xref, info.rect);
    object.type = text_of(info.type);
    object.text = text_of(info.contents);
    return object;
}

QStringList texts_of(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << text_of(text);
    return list;
}

std::optional<PageObject> widget_at(DocumentController& controller, int page, Point point) {
    mu::PageHolder p = load(controller, page);
    auto widget = engine::widget_at(p.get(), point);
    if (!widget)
        return std::nullopt;
    const engine::WidgetInfo info = engine::widget_info(widget.get());
    PageObject object = placed("widget", info.xref, info.rect);
    object.text = text_of(info.value);
    object.name = text_of(info.name);
    object.is_checkbox = info.is_checkbox;
    object.checked = info.is_checkbox && engine::checked_value(info.value);
    const engine::FormField field = engine::field_of_widget(widget.get());
    object.field_kind = engine::kind_name(field.kind);
    object.options = texts_of(field.options);
    object.labels = texts_of(field.labels);
    object.values = texts_of(field.values);
    object.editable = field.editable;
    object.multi_select = field.multi_select;
    for (const engine::FieldWidget& w : field.widgets)
        if (w.xref == info.xref)
            object.on_state = text_of(w.on_state);
    return object;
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
