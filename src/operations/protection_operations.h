#pragma once
// The password a session's document is saved with, for the window and velumo-cli alike. A
// property of the session, not a change of the document: no undo step.

#include <string>

#include "session/session.h"

namespace velumo::ops {

// A new password and what it lets a user do besides opening the document.
struct PasswordChoice {
    std::string user_pw;   // never empty
    std::string owner_pw;  // the opening password when none other was given
    bool allow_print = true;
    bool allow_copy = true;
    bool allow_edit = false;
};

// Saving writes the document with AES-256 and this password from now on.
void set_protection(Session& session, const PasswordChoice& choice);

}  // namespace velumo::ops
