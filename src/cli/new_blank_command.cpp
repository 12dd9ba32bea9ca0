// velumo-cli new-blank -o OUT: a new document of one empty A4 page.

#include "command.h"
#include "engine/pages/new_documents.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    args.require("o");
    return write_new_document(args, engine::new_blank_document());
}

}  // namespace

Command new_blank_command() { return {"new-blank", "new-blank -o OUT", 0, {{"o"}, {}}, run}; }

}  // namespace velumo::cli
