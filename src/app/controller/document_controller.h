#pragma once
// The document controller: the one layer between the window and the engine. It owns the tabs and
// their sessions, runs every editing operation (run_op), answers the window's questions about the
// current document in plain records, renders page images through a bounded cache and runs long
// work (saving) on a worker thread. Only this layer, src/app/controller/, includes MuPDF or engine
// headers; the window, the dialogs and the command classes see the records declared here.
//
// Failures: functions that read the document throw Failure (a Turkish message) or mu::Error; the
// commands let them reach the exception barrier (barrier.h) or catch them to show their own lead.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/barrier.h"
#include "session/tab_view.h"

class QWidget;

namespace velumo {
class Session;
struct DocState;
namespace mu {
class Document;
}
}  // namespace velumo

namespace velumo::app {

class BackgroundJobs;
class OpenedPdf;
class PageImages;

// An editing operation: changes the open document in place; may return "ok", "squeezed" or
// "overflow"; throws Failure (shown) or Cancelled (silent). Command classes never write one: they
// take it from the factories in controller/operations/, which hold the engine calls.
using Operation = std::function<std::string(mu::Document&)>;

// How long the status bar shows what an editing operation did.
inline constexpr int kEditStatusMs = 7000;

// A page's displayed size in points (its rotation and crop box applied).
struct PageSize {
    double width = 0;
    double height = 0;
};

class DocumentController : public QObject {
    Q_OBJECT
public:
    // `window` parents the message boxes and the progress dialog of background work.
    explicit DocumentController(QWidget* window);
    ~DocumentController() override;

    // --- tabs ----------------------------------------------------------------------------------
    int doc_count() const { return static_cast<int>(docs_.size()); }
    // The current tab's index, clamped into the list (which is never empty).
    int doc_index();
    void set_doc_index(int index);
    // The current tab's view: page, zoom, search hits, selection, line edit, scroll position.
    TabView& view();
    TabView& view_at(int index);
    QString tab_title(int index) const;
    bool tab_is_empty(int index) const;
    // The tab holds a document with unsaved changes.
    bool tab_is_dirty(int index) const;
    // Appends an empty tab and makes it current.
    void add_tab();
    // Closes the tab's document and removes it; an empty tab takes the place of the last one.
    void remove_tab(int index);
    void move_tab(int from, int to);
    // The tab whose document was opened from `path` (compared absolute, links resolved).
    std::optional<int> tab_with_file(const QString& path);

    // --- the current tab's document, as plain facts ----------------------------------------------
    bool has_document();
    bool has_pages();  // a document with at least one page
    int page_count();
    std::vector<PageSize> page_sizes();
    PageSize page_size(int index);
    std::optional<QString> path();
    QString file_name();  // the path's last component, or "Adsız"
    bool dirty();
    void set_dirty(bool dirty);
    QString undo_note();
    // The document object's identity: never reused during the run, changed by undo and redo.
    quint64 document_id();

    // --- the operation contract ----------------------------------------------------------------
    // True when the current tab holds a document; else the notice "Önce bir PDF açın.".
    bool require_doc();
    // Runs `operation` on the current document as one undoable change (see the window's rules);
    // refused with a notice while background work (a save) runs:
    // a failure is shown as "İşlem tamamlanamadı.\n\n{error}" with the document restored, a
    // cancellation says nothing; success clears the tab's search, drops the page images, emits
    // changed(structural) and the status message. True when the document changed.
    bool run_op(const QString& success, const Operation& operation, bool structural = false);
    // run_op for filling form fields, which a document's owner may allow where other changes are
    // not.
    bool run_fill(const QString& success, const Operation& operation);
    // Replaces the whole document by the PDF file in `data` (the result of background work, which
    // ran on a copy), as one undoable change reported as run_op reports one, except that a
    // failure is shown under `lead` and the success for `status_ms`.
    bool replace_document(const QString& success, const QByteArray& data, const QString& lead = kFailedLead,
                          int status_ms = kEditStatusMs);
    // Nothing to undo (or redo) shows the session's message in the status bar; refused as run_op
    // is while background work runs.
    void undo();
    void redo();

    // --- opening and creating -----------------------------------------------------------------------
    // Puts the opened document into the current tab (which should be empty) with a fresh view.
    void adopt(OpenedPdf pdf, const std::optional<QString>& path, const QString& password);
    // Once the adopted document's first pages are shown: MuPDF's warnings from opening and showing
    // them go to standard error, and the status bar says once what the user should know: that the
    // file was repaired, or that parts of it could not be read.
    void report_opening();

    // --- parts --------------------------------------------------------------------------------------
    PageImages& images() { return *images_; }
    BackgroundJobs& jobs() { return *jobs_; }
    QWidget* window() const { return window_; }

    // For the controller's own files and for tests: the current tab and its session.
    DocState& current();
    DocState& doc_at(int index);
    Session& session();

signals:
    // An operation changed the document: the tab's search and the page images are gone.
    void edited();
    // The current document changed (an operation, undo or redo): the window refreshes the view.
    void changed(bool structural);
    // A message for the status bar, shown for `ms` milliseconds.
    void status(const QString& text, int ms);

private:
    void step_history(bool back);
    bool change(const QString& success, const std::function<std::string()>& apply, bool structural,
                const QString& lead = kFailedLead, int status_ms = kEditStatusMs);
    bool refuse_while_busy();

    QWidget* window_;
    std::vector<std::unique_ptr<DocState>> docs_;
    bool opened_repaired_ = false;
    QStringList opened_warnings_;
    int doc_index_ = 0;
    std::unique_ptr<PageImages> images_;
    std::unique_ptr<BackgroundJobs> jobs_;
};

}  // namespace velumo::app
