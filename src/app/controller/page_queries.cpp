/*
 * Answers the window's questions about the current document by calling the engine and ops layers
 * and converting their results to Qt records. Most functions fetch the session's document afresh
 * and keep nothing between calls, so an answer describes the document at that moment and an xref
 * in it should not be assumed to outlive later edits. An empty optional means nothing was found;
 * exceptions from the lower layers pass through to the caller.
 */
#include "page_queries.h"

#include "controller/document_controller.h"
#include "engine/base/page_ranges.h"
#include "engine/document/outline.h"
#include "engine/fonts/editor_font.h"
#include "engine/forms/form_fields.h"
#include "engine/forms/forms.h"
#include "engine/text/plain_text.h"
#include "engine/text/search.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "operations/page_queries.h"
#include "operations/paragraph_operations.h"
#include "session/docstate.h"

namespace velumo::app {

namespace {

QString text_of(const std::string& s) { return QString::fromStdString(s); }

// The reference belongs to the session, so it is used within one call and not stored.
const mu::Document& doc_of(DocumentController& controller) { return controller.session().doc(); }

// Sets only what annotations and fields have in common; the remaining members keep their defaults
// until the caller fills them in.
PageObject placed(const QString& kind, int xref, const Rect& rect) {
    PageObject object;
    object.kind = kind;
    object.xref = xref;
    object.rect = rect;
    return object;
}

}  // namespace

// The field members stay at their defaults here, so callers should look at kind before reading
// them.
std::optional<PageObject> annot_at(DocumentController& controller, int page, Point point) {
    const std::optional<engine::AnnotInfo> info = ops::annot_at(doc_of(controller), page, point);
    if (!info)
        return std::nullopt;
    PageObject object = placed("annot", info->xref, info->rect);
    object.type = text_of(info->type);
    object.text = text_of(info->contents);
    return object;
}

QStringList texts_of(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << text_of(text);
    return list;
}

// Combines two levels: the widget under the point gives position, value and name, while the form
// field it belongs to gives the kind, options and held values.
std::optional<PageObject> widget_at(DocumentController& controller, int page, Point point) {
    const std::optional<ops::WidgetFacts> facts = ops::widget_at(doc_of(controller), page, point);
    if (!facts)
        return std::nullopt;
    const engine::WidgetInfo& info = facts->widget;
    PageObject object = placed("widget", info.xref, info.rect);
    object.text = text_of(info.value);
    object.name = text_of(info.name);
    object.is_checkbox = info.is_checkbox;
    // The value is tested only for check boxes; for other fields checked stays false, whatever
    // they hold. A radio button's state has to be judged from values and on_state.
    object.checked = info.is_checkbox && engine::checked_value(info.value);
    const engine::FormField& field = facts->field;
    object.field_kind = engine::kind_name(field.kind);
    object.options = texts_of(field.options);
    object.labels = texts_of(field.labels);
    object.values = texts_of(field.values);
    object.editable = field.editable;
    object.multi_select = field.multi_select;
    // A field can own several widgets, as a radio group does with one per button. Matching the
    // xref picks the state of the button under the point; on_state stays empty if none matches.
    for (const engine::FieldWidget& w : field.widgets)
        if (w.xref == info.xref)
            object.on_state = text_of(w.on_state);
    return object;
}

// Empty when ops finds no text box style for the xref, so the caller must choose a look itself
// instead of reading a default as the real one.
std::optional<TextBoxLook> text_box_look(DocumentController& controller, int page, int xref) {
    const std::optional<engine::TextBoxStyle> style = ops::text_box_style(doc_of(controller), page, xref);
    if (!style)
        return std::nullopt;
    return TextBoxLook{style->size, style->color};
}

std::optional<ParagraphRecord> paragraph_at(DocumentController& controller, int page, Point point) {
    return ops::paragraph_at(doc_of(controller), page, point);
}

// Works from the record alone, so it needs neither the controller nor the document the paragraph
// came from.
ParagraphFace paragraph_face(const ParagraphRecord& paragraph) {
    const engine::EditorFace face = engine::editor_face(paragraph);
    return {QString::fromStdString(face.family), face.bold, face.italic};
}

bool vector_text_at(DocumentController& controller, int page, Point point) {
    return ops::vector_text_at(doc_of(controller), page, point);
}

// The constants are UTF-8 bytes and are decoded as such, which keeps Turkish letters intact.
QString vector_drawn_text_message() { return QString::fromUtf8(ops::kVectorDrawnText); }
QString no_editable_text_message() { return QString::fromUtf8(ops::kNoEditableText); }

Rect place_rect(DocumentController& controller, int page, Point p1, Point p2, double min_width, double min_height) {
    // The page's bounds are read on each call, so the result fits the page as it is now, for
    // instance after a crop.
    return engine::place_rect(engine::page_bounds(doc_of(controller), page), p1, p2, min_width, min_height);
}

QString unique_field_name(DocumentController& controller, const QString& prefix) {
    return text_of(engine::unique_field_name(doc_of(controller), prefix.toStdString()));
}

std::vector<SearchHit> search_document(DocumentController& controller, const QString& query) {
    return engine::search_document(controller.session().doc(), query.toStdString());
}

QString page_text(DocumentController& controller, int page) {
    return text_of(engine::page_plain_text(controller.session().doc(), page));
}

// The limit comes from the caller and not from a document, so page_count must be that of the
// document the indexes will be used on.
std::vector<int> parse_page_ranges(const QString& text, int page_count) {
    return engine::parse_ranges(text.toStdString(), page_count);
}

std::vector<Bookmark> bookmarks(DocumentController& controller) {
    std::vector<Bookmark> rows;
    // Entries keep the order in which read_outline returns them; nesting is expressed only by
    // level, so sorting the rows would lose the tree.
    for (const auto& entry : engine::read_outline(controller.session().doc()))
        rows.push_back({entry.level, text_of(entry.title), entry.page});
    return rows;
}

}  // namespace velumo::app
