// velumo-cli set-field FILE --page N --xref N --value V -o OUT: fills a form field. A check box is
// checked unless V is empty, "Off" or "off"; any other field takes V as its text.

#include "command.h"
#include "engine/forms/forms.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    const std::string value = args.require("value");
    return edit_page(args, [&](mu::Document&, pdf_page* page) {
        engine::set_widget_value(engine::require_widget(page, xref).get(), value);
    });
}

}  // namespace

Command set_field_command() {
    return {"set-field", "set-field FILE --page N --xref N --value V -o OUT", 1, {{"page", "xref", "value", "o"}, {}},
            run};
}

}  // namespace velumo::cli
