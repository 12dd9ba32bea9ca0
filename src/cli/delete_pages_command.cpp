// velumo-cli delete-pages FILE --pages TEXT -o OUT: deletes the pages of a range text.

#include "command.h"
#include "engine/base/page_ranges.h"
#include "engine/pages/pages.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    std::string text = args.require("pages");
    return edit_file(
        args, [&](mu::Document& doc) { engine::delete_pages(doc, engine::parse_ranges(text, doc.page_count())); },
        Change::edit, Signatures::broken);
}

}  // namespace

Command delete_pages_command() {
    return {"delete-pages",
            "delete-pages FILE --pages \"1-3, 5\" [--break-signatures] -o OUT",
            1,
            {{"pages", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
