#pragma once
// Signing with a certificate from a PKCS#12 file (visible signatures are placed in the mode "sign").
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class SignatureCommands : public Command {
public:
    using Command::Command;

    void sign_certificate();
};

}  // namespace velumo::app
