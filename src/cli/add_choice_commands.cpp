// velumo-cli add-radio FILE --page N --at X,Y --options "A\nB" [--name NAME] -o OUT: a radio group
// of one button per option (one a line), the first button's top-left corner at the point and the
// others below it (secim1, secim2, ... unless named); prints the first button's object number.
// velumo-cli add-combo FILE --page N --rect x0,y0,x1,y1 --options "A\nB" [--name NAME] -o OUT: a
// combo box offering the options (liste1, liste2, ... unless named); prints its object number.

#include "command.h"
#include "operations/form_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int add_radio(const Args& args) {
    const Point at = args.point("at");
    const std::vector<std::string> options = args.lines("options");
    const std::optional<std::string> name = args.value("name");
    return edit_page(args,
                     [&](mu::Document& doc, int page) { return ops::add_radio_group(doc, page, at, name, options); });
}

int add_combo(const Args& args) {
    const Rect rect = args.rect("rect");
    const std::vector<std::string> options = args.lines("options");
    const std::optional<std::string> name = args.value("name");
    return edit_page(args,
                     [&](mu::Document& doc, int page) { return ops::add_combo_box(doc, page, rect, name, options); });
}

}  // namespace

Command add_radio_command() {
    return {"add-radio",
            "add-radio FILE --page N --at X,Y --options \"A\\nB\" [--name NAME] -o OUT",
            1,
            {{"page", "at", "options", "name", "o"}, {}},
            add_radio};
}

Command add_combo_command() {
    return {"add-combo",
            "add-combo FILE --page N --rect x0,y0,x1,y1 --options \"A\\nB\" [--name NAME] -o OUT",
            1,
            {{"page", "rect", "options", "name", "o"}, {}},
            add_combo};
}

}  // namespace velumo::cli
