#pragma once
// Search: the tab's hit list, stepping through it, and the position label.

#include "commands/command.h"

namespace velumo::app {

class SearchCommands : public Command {
public:
    using Command::Command;

    void run_search(bool forward = true);
    // The search field was emptied: the hits go.
    void _search_cleared();
    // The search field and the position label show the current tab's own search.
    void show_tab_search();
};

}  // namespace velumo::app
