// velumo-cli set-field FILE (--page N --xref N | --name NAME) --value V -o OUT: fills a form field,
// found by a widget's page and object number or by its full name (velumo-cli fields lists both).
// A check box is checked unless V is empty, "Off" or "off" (or set to the on state V names); a
// radio group takes one of its options; a combo box or list an option (an editable combo box any
// text), a multiple-choice list several, one a line; a text field V as its text.

#include "command.h"
#include "core/errors.h"
#include "engine/forms/form_fields.h"
#include "engine/forms/forms.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

engine::WidgetValue value_for(const engine::FormField& field, const Args& args) {
    if (field.kind == engine::FieldKind::list)
        return args.lines("value");
    return args.require("value");
}

int run(const Args& args) {
    args.require("value");
    if (const std::optional<std::string> name = args.value("name")) {
        if (args.value("xref") || args.value("page"))
            throw UsageError("Alanı ya --name ile ya da --page ve --xref ile verin.");
        return edit_file(args, [&](mu::Document& doc) {
            const std::optional<engine::FormField> field = engine::field_named(doc, *name);
            if (!field)
                throw Failure("Bu adda form alanı yok: " + *name);
            engine::set_field_value(doc, *name, value_for(*field, args));
        }, Change::fill);
    }
    const int xref = args.integer("xref");
    return edit_page(args, [&](mu::Document&, pdf_page* page) {
        auto widget = engine::require_widget(page, xref);
        engine::set_widget_value(widget.get(), value_for(engine::field_of_widget(widget.get()), args));
    }, Change::fill);
}

}  // namespace

Command set_field_command() {
    return {"set-field", "set-field FILE (--page N --xref N | --name NAME) --value V -o OUT", 1,
            {{"page", "xref", "name", "value", "o"}, {}}, run};
}

}  // namespace velumo::cli
