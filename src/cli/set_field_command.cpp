// velumo-cli set-field FILE (--page N --xref N | --name NAME) --value V -o OUT: fills a form field,
// found by a widget's page and object number or by its full name (velumo-cli fields lists both).
// A check box is checked unless V is empty, "Off" or "off" (or set to the on state V names); a
// radio group takes one of its options; a combo box or list an option (an editable combo box any
// text), a multiple-choice list several, one a line; a text field V as its text.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::string text = args.require("value");
    const std::vector<std::string> lines = args.lines("value");
    if (const std::optional<std::string> name = args.value("name")) {
        if (args.value("xref") || args.value("page"))
            throw UsageError("Alanı ya --name ile ya da --page ve --xref ile verin.");
        return edit_file(
            args, [&](mu::Document& doc) { ops::set_named_field_from_text(doc, *name, text, lines); }, Change::fill);
    }
    const int xref = args.integer("xref");
    return edit_page(
        args, [&](mu::Document& doc, int page) { ops::set_field_from_text(doc, page, xref, text, lines); },
        Change::fill);
}

}  // namespace

Command set_field_command() {
    return {"set-field",
            "set-field FILE (--page N --xref N | --name NAME) --value V -o OUT",
            1,
            {{"page", "xref", "name", "value", "o"}, {}},
            run};
}

}  // namespace velumo::cli
