#pragma once
// The privacy tools: blacking out what a search or a pattern of personal data finds, and removing
// what a reader does not see. Each change is one undoable step.

#include "commands/command.h"

namespace velumo::app {

class PrivacyCommands : public Command {
public:
    using Command::Command;

    void redact_search();
    void remove_hidden();
};

}  // namespace velumo::app
