// velumo-cli add-field FILE --page N --rect x0,y0,x1,y1 [--name NAME] -o OUT: a text field (named
// as the editor proposes, alan1, alan2, ..., unless given); prints its object number. The
// rectangle is taken as given: the editor fits a dragged one to the page first.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Rect rect = args.rect("rect");
    const std::optional<std::string> name = args.value("name");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::add_text_field(doc, page, rect, name); });
}

}  // namespace

Command add_field_command() {
    return {"add-field",
            "add-field FILE --page N --rect x0,y0,x1,y1 [--name NAME] -o OUT",
            1,
            {{"page", "rect", "name", "o"}, {}},
            run};
}

}  // namespace velumo::cli
