// velumo-cli duplicate FILE --page N -o OUT: a copy of page N right after it.

#include "command.h"
#include "engine/pages/pages.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    return edit_file(args, [&](mu::Document& doc) { engine::duplicate_page(doc, args.page_index(doc.page_count())); });
}

}  // namespace

Command duplicate_command() { return {"duplicate", "duplicate FILE --page N -o OUT", 1, {{"page", "o"}, {}}, run}; }

}  // namespace velumo::cli
