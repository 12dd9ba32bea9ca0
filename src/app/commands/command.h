#pragma once
// The base of every command class. A command class is the window side of one concern (files and
// tabs, page commands, a document tool...): it asks with the dialogs of src/app/dialogs/, reports
// with message boxes and the status bar, and changes a document only through run_op with an
// operation from src/app/controller/operations/. It never sees MuPDF or the engine. The window
// wires its menu entries and buttons to the command's functions through the exception barrier, so
// a command may let any failure escape: the barrier shows it.

#include <QObject>
#include <QString>

#include "common/barrier.h"
#include "controller/document_controller.h"

class QWidget;

namespace velumo::app {

class MainWindow;

class Command : public QObject {
public:
    explicit Command(MainWindow& window);

protected:
    MainWindow& window() const { return window_; }
    DocumentController& controller() const;
    // The parent of the command's dialogs and message boxes.
    QWidget* parent() const;
    bool require_doc();
    bool run_op(const QString& success, const Operation& operation, bool structural = false);
    bool run_fill(const QString& success, const Operation& operation);
    void status(const QString& text, int ms);
    // Where save and export dialogs start: `name` in the document's own folder (the name alone for
    // a document that has no file yet), and that folder for folder dialogs.
    QString beside_document(const QString& name);
    QString document_folder();
    // A callback for a connection or timer the command makes itself, through the barrier.
    template <class F>
    auto guarded(F fn) const {
        return app::guarded(parent(), std::move(fn));
    }

private:
    MainWindow& window_;
};

}  // namespace velumo::app
