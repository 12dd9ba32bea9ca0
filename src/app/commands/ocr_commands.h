#pragma once
// Text recognition on scanned pages: the pages become a picture with an invisible text layer, as
// one undo step. The work runs on a worker under a progress dialog that stays until it ends.

#include <QByteArray>
#include <QString>

#include "commands/command.h"

namespace velumo::app {

class OcrCommands : public Command {
public:
    using Command::Command;

    void run_ocr();
    // The job's outcome, on the window's thread: the recognised document replaces tab `tab`'s.
    void _ocr_done(TabId tab, const QByteArray& data);
    void _ocr_failed(const QString& message);
};

}  // namespace velumo::app
