// velumo-cli protect FILE [--allow print,copy,edit] -o OUT: OUT is encrypted with AES-256. The
// opening password comes from VELUMO_NEW_PASSWORD, the owner password from
// VELUMO_NEW_OWNER_PASSWORD (the opening one when unset or empty); never from the command line.
// Without --allow, printing and copying are allowed, as in the editor; an empty --allow allows
// neither.

#include <cstdlib>

#include "command.h"
#include "core/errors.h"
#include "input.h"
#include "operations/protection_operations.h"

namespace velumo::cli {

namespace {

// What --allow lets a user do; printing and copying without it.
ops::PasswordChoice allowed(const Args& args) {
    ops::PasswordChoice a;
    const std::optional<std::string> list = args.value("allow");
    if (!list)
        return a;
    a.allow_print = a.allow_copy = false;
    std::size_t start = 0;
    while (start <= list->size()) {
        const std::size_t comma = std::min(list->find(',', start), list->size());
        const std::string word = list->substr(start, comma - start);
        if (word == "print")
            a.allow_print = true;
        else if (word == "copy")
            a.allow_copy = true;
        else if (word == "edit")
            a.allow_edit = true;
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
    ops::PasswordChoice choice = allowed(args);
    choice.user_pw = environment("VELUMO_NEW_PASSWORD");
    if (choice.user_pw.empty())
        throw Failure("Açma parolası boş bırakılamaz: yeni parolayı VELUMO_NEW_PASSWORD ortam değişkeniyle verin.");
    choice.owner_pw = environment("VELUMO_NEW_OWNER_PASSWORD");
    if (choice.owner_pw.empty())
        choice.owner_pw = choice.user_pw;
    Session session;
    open_input(args, session);
    require_owner(session);
    allow_breaking_signatures(args, session);
    ops::set_protection(session, choice);
    write_output(args, session);
    return 0;
}

}  // namespace

Command protect_command() {
    return {"protect",
            "protect FILE [--allow print,copy,edit] [--break-signatures] -o OUT",
            1,
            {{"allow", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
