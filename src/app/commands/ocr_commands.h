#pragma once
// Text recognition on scanned pages: an invisible text layer over each page, as one undo step.
// The work runs on a worker under a progress dialog that stays until it ends.

#include <QString>

#include "commands/command.h"
#include "controller/operations/ocr_operations.h"

namespace velumo::app {

class OcrCommands : public Command {
public:
    using Command::Command;

    void run_ocr();
    // The job's outcome, on the window's thread.
    void _ocr_done(const OcrOutcome& outcome);
    void _ocr_failed(const QString& message);
};

}  // namespace velumo::app
