#pragma once
// Handing the document, as saving would write it, to the desktop's e-mail program.

#include "commands/command.h"

namespace velumo::app {

class ShareCommands : public Command {
public:
    using Command::Command;

    // Without a mail program on the system, says so before asking anything and offers the
    // prepared copy in its folder.
    void email_document();

private:
    void offer_copy(const QString& name);
};

}  // namespace velumo::app
