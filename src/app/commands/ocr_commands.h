#pragma once
// Text recognition on scanned pages.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class OcrCommands : public Command {
public:
    using Command::Command;

    void run_ocr();
};

}  // namespace velumo::app
