#pragma once
// Handing the document to the desktop's e-mail program.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class ShareCommands : public Command {
public:
    using Command::Command;

    void email_document();
};

}  // namespace velumo::app
