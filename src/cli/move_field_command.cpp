// velumo-cli move-field FILE --page N --xref N --dx D --dy D -o OUT: moves a form field, kept on
// the page.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    const double dx = args.number("dx");
    const double dy = args.number("dy");
    return edit_page(args, [&](mu::Document& doc, int page) { ops::move_field(doc, page, xref, dx, dy); });
}

}  // namespace

Command move_field_command() {
    return {"move-field",
            "move-field FILE --page N --xref N --dx D --dy D -o OUT",
            1,
            {{"page", "xref", "dx", "dy", "o"}, {}},
            run};
}

}  // namespace velumo::cli
