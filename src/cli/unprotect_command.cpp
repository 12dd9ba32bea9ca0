// velumo-cli unprotect FILE -o OUT: OUT is FILE without a password (FILE is opened with
// VELUMO_PASSWORD or --password-stdin).

#include "command.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    args.require("o");
    Session session;
    open_input(args, session);
    require_owner(session);
    session.set_protect(std::nullopt);
    write_output(args, session);
    return 0;
}

}  // namespace

Command unprotect_command() { return {"unprotect", "unprotect FILE -o OUT", 1, {{"o"}, {}}, run}; }

}  // namespace velumo::cli
