// velumo-cli insert-blank FILE --page N -o OUT: an empty page after page N, of its media box size.

#include "command.h"
#include "engine/pages/pages.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    return edit_file(args,
                     [&](mu::Document& doc) { engine::insert_blank_after(doc, args.page_index(doc.page_count())); });
}

}  // namespace

Command insert_blank_command() {
    return {"insert-blank", "insert-blank FILE --page N -o OUT", 1, {{"page", "o"}, {}}, run};
}

}  // namespace velumo::cli
