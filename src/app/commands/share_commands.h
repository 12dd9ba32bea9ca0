#pragma once
// Handing the document, as saving would write it, to the desktop's e-mail program.

#include "commands/command.h"

namespace velumo::app {

class ShareCommands : public Command {
public:
    using Command::Command;

    void email_document();
};

}  // namespace velumo::app
