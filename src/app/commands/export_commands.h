#pragma once
// Exporting pages to PNG, text and DOCX, and printing.
// The command is wired to its menu entries and buttons; its work arrives with the tool's engine,
// dialogs and operations (see README, "Adding a command").

#include "commands/command.h"

namespace velumo::app {

class ExportCommands : public Command {
public:
    using Command::Command;

    void export_png();
    void export_png_all();
    void export_text();
    void export_docx();
    void print_doc();
};

}  // namespace velumo::app
