// velumo-cli update-text-box FILE --page N --xref N --text T [--size S] [--color r,g,b] -o OUT:
// new text for a text box; size and colour stay as the box stores them unless given.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    const std::string text = args.require("text");
    const std::optional<double> size = args.value("size") ? std::optional(args.number("size")) : std::nullopt;
    const std::optional<Rgb> color = args.value("color") ? std::optional(args.color("color")) : std::nullopt;
    return edit_page(args,
                     [&](mu::Document& doc, int page) { ops::update_text_box(doc, page, xref, text, size, color); });
}

}  // namespace

Command update_text_box_command() {
    return {"update-text-box",
            "update-text-box FILE --page N --xref N --text T [--size S] [--color r,g,b] -o OUT",
            1,
            {{"page", "xref", "text", "size", "color", "o"}, {}},
            run};
}

}  // namespace velumo::cli
