#pragma once
// Signing a copy of the document with a certificate from a PKCS#12 file (visible signatures are
// placed in the mode "sign", by the mode commands).

#include "commands/command.h"

namespace velumo::app {

class SignatureCommands : public Command {
public:
    using Command::Command;

    // Asks for the certificate, its password and the copy's name, then signs the copy on the
    // current page; the open document stays as it is.
    void sign_certificate();
};

}  // namespace velumo::app
