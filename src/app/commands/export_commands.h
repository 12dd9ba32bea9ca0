#pragma once
// Exporting pages to PNG, text and DOCX, and printing. None changes the document; the
// whole-document exports run on the worker under a progress dialog. Text and Word exports and
// printing ask for the owner password where the document's owner does not allow copying or
// printing.

#include "commands/command.h"
#include "controller/background_jobs.h"

namespace velumo::app {

class ProtectionCommands;

class ExportCommands : public Command {
public:
    // Printing and copying text out may need the owner password, which `protection` asks for.
    ExportCommands(const CommandContext& context, ProtectionCommands& protection)
        : Command(context), protection_(protection) {}

    void export_png();
    void export_png_all();
    void export_text();
    void export_docx();
    void print_doc();

private:
    // Runs the job; its failure is thrown as a Failure with the job's message.
    void run_job(const QString& label, BackgroundJobs::Job job);
    // True when the text may be copied out, the owner password given if need be.
    bool may_copy();

    ProtectionCommands& protection_;
};

}  // namespace velumo::app
