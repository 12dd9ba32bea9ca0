#pragma once
// Password protection and the document information.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class ProtectionCommands : public Command {
public:
    using Command::Command;

    void set_password();
    void clear_password();
    void edit_metadata();
};

}  // namespace velumo::app
