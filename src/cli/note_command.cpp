// velumo-cli note FILE --page N --at X,Y --text T -o OUT: a sticky note with its icon's top-left
// corner at the point; prints its object number.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const Point at = args.point("at");
    const std::string text = args.require("text");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::add_note(doc, page, at, text); });
}

}  // namespace

Command note_command() {
    return {"note", "note FILE --page N --at X,Y --text T -o OUT", 1, {{"page", "at", "text", "o"}, {}}, run};
}

}  // namespace velumo::cli
