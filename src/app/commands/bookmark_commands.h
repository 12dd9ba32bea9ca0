#pragma once
// The bookmark list of the side panel: the document's outline, opened, added to and removed from.

#include "commands/command.h"

class QListWidgetItem;

namespace velumo::app {

class BookmarkCommands : public Command {
public:
    using Command::Command;

    void refresh_bookmarks();
    void add_bookmark();
    void remove_bookmark();
    void _open_bookmark(QListWidgetItem* item);
};

}  // namespace velumo::app
