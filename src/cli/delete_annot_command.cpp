// velumo-cli delete-annot FILE --page N --xref N -o OUT: deletes an annotation.

#include "command.h"
#include "operations/annotation_operations.h"
#include "page_edit.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const int xref = args.integer("xref");
    return edit_page(args, [&](mu::Document& doc, int page) { ops::delete_annot(doc, page, xref); });
}

}  // namespace

Command delete_annot_command() {
    return {"delete-annot", "delete-annot FILE --page N --xref N -o OUT", 1, {{"page", "xref", "o"}, {}}, run};
}

}  // namespace velumo::cli
