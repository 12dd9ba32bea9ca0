#pragma once
// Password protection (applied when the document is saved) and the document information.

#include "commands/command.h"

namespace velumo::app {

class ProtectionCommands : public Command {
public:
    using Command::Command;

    void set_password();
    void clear_password();
    void edit_metadata();

private:
    // The title and the tab show the unsaved mark.
    void show_unsaved();
};

}  // namespace velumo::app
