/*
 * Forwards the shared steps of the command classes to the document controller and the status bar.
 * Changes that break signatures take a longer way than run_op: they are refused while work is
 * running, then confirmed, then run with the breaking effect.
 */
#include "command.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "dialogs/input_dialogs.h"

namespace velumo::app {

Command::Command(const CommandContext& context) : context_(context) {}

bool Command::require_doc() { return controller().require_doc(); }

bool Command::run_op(const QString& success, const Operation& operation, bool structural) {
    return controller().run_op(success, operation, structural);
}

bool Command::run_fill(const QString& success, const Operation& operation) {
    return controller().run_fill(success, operation);
}

bool Command::run_breaking_op(const QString& success, const Operation& operation, bool structural) {
    // The busy check comes first, so nobody is asked about a change that would be refused anyway.
    if (controller().refuse_while_busy() || !confirm_breaking_signatures())
        return false;
    return controller().run_op(success, operation, structural, SignatureEffect::breaks);
}

bool Command::confirm_breaking_signatures() {
    // The question appears only while signatures are kept; otherwise this is true without asking.
    return !controller().keeps_signatures() || confirm(parent(), DocumentController::breaks_signatures_question());
}

void Command::status(const QString& text, int ms) { context_.status.showMessage(text, ms); }

QString Command::document_folder() {
    const std::optional<QString> path = controller().path();
    return path ? QFileInfo(*path).absolutePath() : QString();
}

QString Command::beside_document(const QString& name) {
    const QString folder = document_folder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

}  // namespace velumo::app
