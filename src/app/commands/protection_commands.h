#pragma once
// Password protection (applied when the document is saved), the document information, and the
// owner password that lifts what a protected document's owner restricts.

#include "commands/command.h"

namespace velumo::app {

class ProtectionCommands : public Command {
public:
    using Command::Command;

    void set_password();
    void clear_password();
    void edit_metadata();
    // Asks for the owner password, saying `why`: true when the document's owner password was
    // given (the document may be changed, printed and copied from now on), false when cancelled
    // or wrong (which says so).
    bool unlock_owner(const QString& why);

private:
    // The title and the tab show the unsaved mark.
    void show_unsaved();
};

}  // namespace velumo::app
