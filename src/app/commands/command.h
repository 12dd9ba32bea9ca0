#pragma once
// The base of every command class. A command class is the window side of one concern (files and
// tabs, page commands, a document tool...): it asks with the dialogs of src/app/dialogs/, reports
// with message boxes and the status bar, and changes a document only through run_op with an
// operation from src/app/controller/operations/. It never sees MuPDF or the engine. The window
// wires its menu entries and buttons to the command's functions through the exception barrier, so
// a command may let any failure escape: the barrier shows it.

#include <QObject>
#include <QString>
#include <QStringList>

#include "common/barrier.h"
#include "controller/document_controller.h"

class QStatusBar;
class QWidget;

namespace velumo::app {

// What every command class has of the window: the document controller, the parent of its dialogs
// and message boxes, and the status line.
struct CommandContext {
    DocumentController& controller;
    QWidget& parent;
    QStatusBar& status;
};

class Command : public QObject {
    Q_OBJECT
public:
    explicit Command(const CommandContext& context);

signals:
    // What a command asks of the rest of the window; the window wires each to the part that does it.
    void page_wanted(int index);                  // show page `index`
    void page_top_wanted(int index);              // show the top of page `index` and keep it current
    void redraw_wanted();                         // draw the current page again
    void pages_in_view_stale();                   // draw the pages in view again (their search hits changed)
    void view_stale();                            // show the whole document afresh, thumbnails included
    void pictures_stale();                        // every page image and thumbnail again (their colours changed)
    void tab_changed();                           // another tab is current: show it afresh
    void chrome_stale();                          // enabled states, page box, info and title
    void title_stale();                           // the window's title alone
    void tabs_stale();                            // the tab bar's names and unsaved marks
    void selection_stale();                       // the selected object is no longer the one shown
    void mode_wanted(const QString& mode);        // enter a mode of the page ("select", "sign"...)
    void save_wanted();                           // save the current document as the user would
    void width_fit_wanted();                      // fit the page's width to the view
    void merge_wanted(const QStringList& paths);  // the files' pages after the last page

protected:
    DocumentController& controller() const { return context_.controller; }
    // The parent of the command's dialogs and message boxes.
    QWidget* parent() const { return &context_.parent; }
    QStatusBar& status_bar() const { return context_.status; }
    bool require_doc();
    bool run_op(const QString& success, const Operation& operation, bool structural = false);
    bool run_fill(const QString& success, const Operation& operation);
    // run_op for a change that breaks a signed document's signatures (SignatureEffect::breaks):
    // asks first while saving keeps them; no leaves everything as it is (false).
    bool run_breaking_op(const QString& success, const Operation& operation, bool structural = false);
    // The question before such a change, when the document's signatures are kept; true to go on.
    bool confirm_breaking_signatures();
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
    CommandContext context_;
};

}  // namespace velumo::app
