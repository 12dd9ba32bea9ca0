#pragma once
// Comparing the document with another PDF by the look of its pages. Nothing changes in either.

#include <QString>

#include "commands/command.h"

namespace velumo::app {

class CompareCommands : public Command {
public:
    using Command::Command;

    void compare_pdf();
    // Compares with the PDF at `path` and shows the pages that look different; the open file's
    // own path compares with its current, unsaved state.
    void _compare_with(const QString& path);
};

}  // namespace velumo::app
