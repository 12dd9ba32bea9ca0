// velumo-cli crop FILE --page N --rect x0,y0,x1,y1 -o OUT: the rectangle, in points of the page as
// it is shown, becomes the page's crop box.

#include "command.h"
#include "engine/pages/pages.h"
#include "engine/text/text_extraction.h"
#include "input.h"
#include "page_coordinates.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    Rect rect = args.rect("rect");
    return edit_file(args, [&](mu::Document& doc) {
        const int index = args.page_index(doc.page_count());
        check_on_page(args, engine::page_bounds(doc, index));
        engine::crop_page(doc, index, rect);
    });
}

}  // namespace

Command crop_command() {
    return {"crop", "crop FILE --page N --rect x0,y0,x1,y1 -o OUT", 1, {{"page", "rect", "o"}, {}}, run};
}

}  // namespace velumo::cli
