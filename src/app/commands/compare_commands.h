#pragma once
// Comparing the document with another PDF.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class CompareCommands : public Command {
public:
    using Command::Command;

    void compare_pdf();
};

}  // namespace velumo::app
