#include "command.h"

#include <QDir>
#include <QFileInfo>

#include "main_window.h"

namespace velumo::app {

Command::Command(MainWindow& window) : window_(window) {}

DocumentController& Command::controller() const { return window_.controller(); }

QWidget* Command::parent() const { return &window_; }

bool Command::require_doc() { return controller().require_doc(); }

bool Command::run_op(const QString& success, const Operation& operation, bool structural) {
    return controller().run_op(success, operation, structural);
}

bool Command::run_fill(const QString& success, const Operation& operation) { return controller().run_fill(success, operation); }

void Command::status(const QString& text, int ms) { window_.show_status(text, ms); }

QString Command::document_folder() {
    const std::optional<QString> path = controller().path();
    return path ? QFileInfo(*path).absolutePath() : QString();
}

QString Command::beside_document(const QString& name) {
    const QString folder = document_folder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

}  // namespace velumo::app
