#pragma once
// Watermarks and headers/footers with page numbers stamped on the pages.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class StampingCommands : public Command {
public:
    using Command::Command;

    void watermark();
    void header_footer();
};

}  // namespace velumo::app
