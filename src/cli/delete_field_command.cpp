// velumo-cli delete-field FILE --page N --xref N -o OUT: removes a form field from the page and
// the form.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    return edit_page(args, [&](mu::Document& doc, int page) { ops::delete_field(doc, page, xref); });
}

}  // namespace

Command delete_field_command() {
    return {"delete-field", "delete-field FILE --page N --xref N -o OUT", 1, {{"page", "xref", "o"}, {}}, run};
}

}  // namespace velumo::cli
