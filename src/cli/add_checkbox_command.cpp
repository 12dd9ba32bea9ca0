// velumo-cli add-checkbox FILE --page N --at X,Y [--name NAME] -o OUT: a 14 x 14 pt check box with
// its top-left corner at the point (onay1, onay2, ... unless named); prints its object number.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Point at = args.point("at");
    const std::optional<std::string> name = args.value("name");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::add_checkbox(doc, page, at, name); });
}

}  // namespace

Command add_checkbox_command() {
    return {"add-checkbox",
            "add-checkbox FILE --page N --at X,Y [--name NAME] -o OUT",
            1,
            {{"page", "at", "name", "o"}, {}},
            run};
}

}  // namespace velumo::cli
