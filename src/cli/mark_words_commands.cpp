// velumo-cli highlight|underline|strike FILE --page N --rect x0,y0,x1,y1 -o OUT: marks the whole
// words the rectangle touches (or the rectangle itself over empty space) with one annotation and
// prints its object number. One operation in three kinds, so the three commands live together.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int mark(const Args& args, const char* kind) {
    const Rect rect = args.rect("rect");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::mark_words(doc, page, rect, kind); });
}

int highlight(const Args& args) { return mark(args, "highlight"); }
int underline(const Args& args) { return mark(args, "underline"); }
int strike(const Args& args) { return mark(args, "strike"); }

const OptionSpec OPTIONS{{"page", "rect", "o"}, {}};

}  // namespace

Command highlight_command() {
    return {"highlight", "highlight FILE --page N --rect x0,y0,x1,y1 -o OUT", 1, OPTIONS, highlight};
}
Command underline_command() {
    return {"underline", "underline FILE --page N --rect x0,y0,x1,y1 -o OUT", 1, OPTIONS, underline};
}
Command strike_command() { return {"strike", "strike FILE --page N --rect x0,y0,x1,y1 -o OUT", 1, OPTIONS, strike}; }

}  // namespace velumo::cli
