// velumo-cli reorder FILE --order 3,1,2 -o OUT: the new page sequence as old page numbers.

#include "command.h"
#include "engine/pages/pages.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    std::vector<int> order = args.integers("order");
    for (int& page : order)
        page -= 1;
    return edit_file(
        args, [&](mu::Document& doc) { engine::reorder_pages(doc, order); }, Change::edit, Signatures::broken);
}

}  // namespace

Command reorder_command() {
    return {"reorder",
            "reorder FILE --order 3,1,2 [--break-signatures] -o OUT",
            1,
            {{"order", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
