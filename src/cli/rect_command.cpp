// velumo-cli rect FILE --page N --rect x0,y0,x1,y1 -o OUT: a rectangle annotation; prints its
// object number.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Rect rect = args.rect("rect");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::add_rect(doc, page, rect); });
}

}  // namespace

Command rect_command() {
    return {"rect", "rect FILE --page N --rect x0,y0,x1,y1 -o OUT", 1, {{"page", "rect", "o"}, {}}, run};
}

}  // namespace velumo::cli
