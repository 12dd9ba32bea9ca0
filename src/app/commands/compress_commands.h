#pragma once
// Shrinking the file by recompressing its images.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class CompressCommands : public Command {
public:
    using Command::Command;

    void compress();
};

}  // namespace velumo::app
