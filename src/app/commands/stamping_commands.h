#pragma once
// Watermarks and headers/footers with page numbers stamped into the page content, each one
// undoable step.

#include "commands/command.h"

namespace velumo::app {

class StampingCommands : public Command {
public:
    using Command::Command;

    void watermark();
    void header_footer();
};

}  // namespace velumo::app
