#pragma once
// "PDF küçült": images re-encoded and fonts subset as one undoable step, with the document's
// saved size before and after.

#include "commands/command.h"

namespace velumo::app {

class CompressCommands : public Command {
public:
    using Command::Command;

    void compress();
};

}  // namespace velumo::app
