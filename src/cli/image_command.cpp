// velumo-cli image FILE --page N --rect x0,y0,x1,y1 --image IMAGE -o OUT: the image as a movable
// stamp, undistorted and centred in the rectangle; prints its object number.

#include "command.h"
#include "operations/image_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Rect rect = args.rect("rect");
    const engine::ImageSource source{"file", args.require("image")};
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::place_image(doc, page, rect, source); });
}

}  // namespace

Command image_command() {
    return {"image",
            "image FILE --page N --rect x0,y0,x1,y1 --image IMAGE -o OUT",
            1,
            {{"page", "rect", "image", "o"}, {}},
            run};
}

}  // namespace velumo::cli
