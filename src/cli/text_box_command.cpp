// velumo-cli text-box FILE --page N --rect x0,y0,x1,y1 --text T [--size S] [--color r,g,b] -o OUT:
// a movable text box in the program font (size 14 and black unless given); prints its object
// number. The rectangle is taken as given: the editor fits a dragged one to the page first.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Rect rect = args.rect("rect");
    const std::string text = args.require("text");
    const double size = args.value("size") ? args.number("size") : 14;
    const Rgb color = args.value("color") ? args.color("color") : Rgb{0, 0, 0};
    return edit_page(
        args, [&](mu::Document& doc, int page) { return ops::add_text_box(doc, page, rect, text, size, color); });
}

}  // namespace

Command text_box_command() {
    return {"text-box",
            "text-box FILE --page N --rect x0,y0,x1,y1 --text T [--size S] [--color r,g,b] -o OUT",
            1,
            {{"page", "rect", "text", "size", "color", "o"}, {}},
            run};
}

}  // namespace velumo::cli
