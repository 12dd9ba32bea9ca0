// velumo-cli ink FILE --page N --points "x,y;x,y;..." -o OUT: one freehand stroke through the
// points; prints its object number.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::vector<Point> points = args.points("points");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::add_ink(doc, page, points); });
}

}  // namespace

Command ink_command() {
    return {"ink", "ink FILE --page N --points \"x,y;x,y;...\" -o OUT", 1, {{"page", "points", "o"}, {}}, run};
}

}  // namespace velumo::cli
