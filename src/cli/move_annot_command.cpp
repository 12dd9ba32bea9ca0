// velumo-cli move-annot FILE --page N --xref N --dx D --dy D -o OUT: moves an annotation and
// prints its object number in OUT (ink is rebuilt as a new annotation).

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    const double dx = args.number("dx");
    const double dy = args.number("dy");
    return edit_page(args, [&](mu::Document& doc, int page) { return ops::move_annot(doc, page, xref, dx, dy); });
}

}  // namespace

Command move_annot_command() {
    return {"move-annot",
            "move-annot FILE --page N --xref N --dx D --dy D -o OUT",
            1,
            {{"page", "xref", "dx", "dy", "o"}, {}},
            run};
}

}  // namespace velumo::cli
