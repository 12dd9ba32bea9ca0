// velumo-cli protect FILE [--allow print,copy,edit] -o OUT: OUT is encrypted with AES-256. The
// opening password comes from VELUMO_NEW_PASSWORD, the owner password from
// VELUMO_NEW_OWNER_PASSWORD (the opening one when unset or empty); never from the command line.
// Without --allow, printing and copying are allowed, as in the editor; an empty --allow allows
// neither.

#include <cstdlib>

#include "command.h"
#include "core/errors.h"
#include "engine/document/protection.h"
#include "input.h"

namespace velumo::cli {

namespace {

struct Allowed {
    bool print = true;
    bool copy = true;
    bool edit = false;
};

Allowed allowed(const Args& args) {
    const std::optional<std::string> list = args.value("allow");
    if (!list)
        return {};
    Allowed a{false, false, false};
    std::size_t start = 0;
    while (start <= list->size()) {
        const std::size_t comma = std::min(list->find(',', start), list->size());
        const std::string word = list->substr(start, comma - start);
        if (word == "print")
            a.print = true;
        else if (word == "copy")
            a.copy = true;
        else if (word == "edit")
            a.edit = true;
        else if (!word.empty())
            throw UsageError("--allow yalnızca print, copy ve edit sözcüklerini alır: " + word);
        start = comma + 1;
    }
    return a;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int run(const Args& args) {
    args.require("o");
    const Allowed a = allowed(args);
    Protection protection;
    protection.user_pw = environment("VELUMO_NEW_PASSWORD");
    if (protection.user_pw.empty())
        throw Failure("Açma parolası boş bırakılamaz: yeni parolayı VELUMO_NEW_PASSWORD ortam değişkeniyle verin.");
    protection.owner_pw = environment("VELUMO_NEW_OWNER_PASSWORD");
    if (protection.owner_pw.empty())
        protection.owner_pw = protection.user_pw;
    protection.permissions = engine::build_permissions(a.print, a.copy, a.edit);
    Session session;
    open_input(args, session);
    require_owner(session);
    session.set_protect(std::move(protection));
    write_output(args, session);
    return 0;
}

}  // namespace

Command protect_command() {
    return {"protect", "protect FILE [--allow print,copy,edit] -o OUT", 1, {{"allow", "o"}, {}}, run};
}

}  // namespace velumo::cli
