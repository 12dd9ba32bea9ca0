/*
 * Packs the passwords and permissions into the session's protection setting; nothing is encrypted
 * until the document is saved.
 */
#include "protection_operations.h"

#include "engine/document/protection.h"

namespace velumo::ops {

void set_protection(Session& session, const PasswordChoice& choice) {
    session.set_protect(
        Protection{"aes-256", choice.user_pw, choice.owner_pw,
                   engine::build_permissions(choice.allow_print, choice.allow_copy, choice.allow_edit)});
}

}  // namespace velumo::ops
