#pragma once
// Opening, creating, saving and closing documents; the recent files; dropped files.

#include <QStringList>

#include <optional>

#include "commands/command.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

class OpenedPdf;
class TabCommands;

class FileCommands : public Command {
public:
    // Documents go into the tabs of `tabs`; an inline edit in `viewer` is committed before one
    // comes in; `recent` is the menu of the recent files.
    FileCommands(const CommandContext& context, TabCommands& tabs, viewer::Viewer& viewer, QMenu& recent)
        : Command(context), tabs_(tabs), viewer_(viewer), recent_(recent) {}

    void open_file();
    // One PDF or image file; `new_tab` forces a new tab.
    void open_path(const QString& path, bool new_tab = false);
    // Places an opened document into a tab (the one already holding that file, if any).
    void _open_document(OpenedPdf pdf, const std::optional<QString>& path, const QString& password,
                        bool force_new = false);
    void _show_new_document();
    void new_blank();
    void new_from_images();
    void _new_from_paths(const QStringList& paths);
    void _append_images(const QStringList& paths);
    // A path, an http, https or file address (fetched into the staging folder first) or a
    // velumo: address, from the command line or the desktop.
    void open_external_target(const QString& value);

    // True when the document was written.
    bool save();
    bool save_as();
    bool _write(const QString& path);
    // Settles the current tab's unsaved changes; true means the caller may go on.
    bool confirm_discard();

    void remember(const QString& path);
    void rebuild_recent();

    // the window's events
    void close_event(QCloseEvent* event);
    void drag_enter(QDragEnterEvent* event);
    void drop(QDropEvent* event);

private:
    TabCommands& tabs_;
    viewer::Viewer& viewer_;
    QMenu& recent_;
};

}  // namespace velumo::app
