/*
 * Each add function settles the field's name first, lets the engine make the field, and turns the
 * object number it returns into a page and /Annots position through _place_of. The setters that
 * take typed text look the field up before writing, because its kind decides whether the text or
 * the lines become the value.
 */
#include "form_operations.h"

#include "core/errors.h"
#include "detail/page_steps.h"
#include "engine/forms/form_fields.h"

namespace velumo::ops {

namespace {

// Only a list field takes the lines; any other kind gets the text as it stands, check boxes and
// radio buttons included. With text "a" and lines {"a", "b"}, a list gets both lines and a text
// field gets "a".
engine::WidgetValue value_from_text(const engine::FormField& field, const std::string& text,
                                    const std::vector<std::string>& lines) {
    return field.kind == engine::FieldKind::list ? engine::WidgetValue(lines) : engine::WidgetValue(text);
}

// A given name is passed on unchanged, even an empty one: only a missing optional asks the engine
// for an unused name of this kind.
std::string name_or_new(const mu::Document& doc, const std::optional<std::string>& name, std::string_view kind) {
    return name ? *name : engine::unique_field_name(doc, kind);
}

}  // namespace

ObjectPlace add_text_field(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name) {
    const std::string field = name_or_new(doc, name, "alan");
    return _place_of(doc, page, engine::add_text_field(doc, page, rect, field));
}

ObjectPlace add_checkbox(mu::Document& doc, int page, Point point, const std::optional<std::string>& name) {
    const std::string field = name_or_new(doc, name, "onay");
    return _place_of(doc, page, engine::add_checkbox(doc, page, point, field));
}

ObjectPlace add_radio_group(mu::Document& doc, int page, Point point, const std::optional<std::string>& name,
                            const std::vector<std::string>& options) {
    const std::string field = name_or_new(doc, name, "secim");
    // One object number comes back for the whole group, so the place returned is a single /Annots
    // entry and not one per option.
    return _place_of(doc, page, engine::add_radio_group(doc, page, point, field, options));
}

ObjectPlace add_combo_box(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name,
                          const std::vector<std::string>& options) {
    const std::string field = name_or_new(doc, name, "liste");
    return _place_of(doc, page, engine::add_combo_box(doc, page, rect, field, options));
}

void set_field(mu::Document& doc, int page, int xref, const engine::WidgetValue& value) {
    engine::set_widget_value(doc, page, xref, value);
}

void set_field_from_text(mu::Document& doc, int page, int xref, const std::string& text,
                         const std::vector<std::string>& lines) {
    // The field is read from its widget before anything is written, since its kind picks between
    // text and lines.
    engine::set_widget_value(doc, page, xref, value_from_text(engine::field_of_widget(doc, page, xref), text, lines));
}

void set_named_field_from_text(mu::Document& doc, const std::string& name, const std::string& text,
                               const std::vector<std::string>& lines) {
    const std::optional<engine::FormField> field = engine::field_named(doc, name);
    // The kind is read from the field below, so a missing one has to end here.
    if (!field)
        throw Failure("Bu adda form alanı yok: " + name);
    // Set by name and not through a widget's object number, so no page is needed.
    engine::set_field_value(doc, name, value_from_text(*field, text, lines));
}

void move_field(mu::Document& doc, int page, int xref, double dx, double dy) {
    engine::move_widget(doc, page, xref, dx, dy);
}

void delete_field(mu::Document& doc, int page, int xref) { engine::delete_widget(doc, page, xref); }

}  // namespace velumo::ops
