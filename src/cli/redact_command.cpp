// velumo-cli redact FILE --page N --rect x0,y0,x1,y1 -o OUT: removes text, image pixels and the
// drawings wholly inside the rectangle for good and paints it black.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Rect rect = args.rect("rect");
    // What a redaction removes would stay inside a signed file's signed bytes.
    return edit_page(
        args, [&](mu::Document& doc, int page) { ops::redact(doc, page, rect); }, Change::edit, Signatures::broken);
}

}  // namespace

Command redact_command() {
    return {"redact",
            "redact FILE --page N --rect x0,y0,x1,y1 [--break-signatures] -o OUT",
            1,
            {{"page", "rect", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
