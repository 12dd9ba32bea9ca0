#include "form_operations.h"

#include "core/errors.h"
#include "detail/page_steps.h"
#include "engine/forms/form_fields.h"

namespace velumo::ops {

namespace {

engine::WidgetValue value_from_text(const engine::FormField& field, const std::string& text,
                                    const std::vector<std::string>& lines) {
    return field.kind == engine::FieldKind::list ? engine::WidgetValue(lines) : engine::WidgetValue(text);
}

std::string name_or_new(const mu::Document& doc, const std::optional<std::string>& name, std::string_view kind) {
    return name ? *name : engine::unique_field_name(doc, kind);
}

}  // namespace

ObjectPlace add_text_field(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name) {
    const std::string field = name_or_new(doc, name, "alan");
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_text_field(p, rect, field); });
}

ObjectPlace add_checkbox(mu::Document& doc, int page, Point point, const std::optional<std::string>& name) {
    const std::string field = name_or_new(doc, name, "onay");
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_checkbox(p, point, field); });
}

ObjectPlace add_radio_group(mu::Document& doc, int page, Point point, const std::optional<std::string>& name,
                            const std::vector<std::string>& options) {
    const std::string field = name_or_new(doc, name, "secim");
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_radio_group(p, point, field, options); });
}

ObjectPlace add_combo_box(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name,
                          const std::vector<std::string>& options) {
    const std::string field = name_or_new(doc, name, "liste");
    return _made_on_page(doc, page, [&](pdf_page* p) { return engine::add_combo_box(p, rect, field, options); });
}

void set_field(mu::Document& doc, int page, int xref, const engine::WidgetValue& value) {
    _on_page(doc, page, [&](pdf_page* p) { engine::set_widget_value(engine::require_widget(p, xref).get(), value); });
}

void set_field_from_text(mu::Document& doc, int page, int xref, const std::string& text,
                         const std::vector<std::string>& lines) {
    _on_page(doc, page, [&](pdf_page* p) {
        auto widget = engine::require_widget(p, xref);
        engine::set_widget_value(widget.get(), value_from_text(engine::field_of_widget(widget.get()), text, lines));
    });
}

void set_named_field_from_text(mu::Document& doc, const std::string& name, const std::string& text,
                               const std::vector<std::string>& lines) {
    const std::optional<engine::FormField> field = engine::field_named(doc, name);
    if (!field)
        throw Failure("Bu adda form alanı yok: " + name);
    engine::set_field_value(doc, name, value_from_text(*field, text, lines));
}

void move_field(mu::Document& doc, int page, int xref, double dx, double dy) {
    _on_page(doc, page, [&](pdf_page* p) { engine::move_widget(p, xref, dx, dy); });
}

void delete_field(mu::Document& doc, int page, int xref) {
    _on_page(doc, page, [&](pdf_page* p) { engine::delete_widget(p, xref); });
}

}  // namespace velumo::ops
