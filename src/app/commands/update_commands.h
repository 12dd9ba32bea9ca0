#pragma once
// Looking for a newer version.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class UpdateCommands : public Command {
public:
    using Command::Command;

    void check_updates(bool quiet);
};

}  // namespace velumo::app
