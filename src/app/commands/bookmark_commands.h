#pragma once
// The bookmark list of the side panel: the document's outline, opened, added to and removed from.

#include "commands/command.h"

class QListWidget;
class QListWidgetItem;

namespace velumo::app {

class BookmarkCommands : public Command {
public:
    // `list` is the side panel's bookmark list, which this fills and reads the selection of.
    BookmarkCommands(const CommandContext& context, QListWidget& list) : Command(context), list_(list) {}

    void refresh_bookmarks();
    void add_bookmark();
    void remove_bookmark();
    void _open_bookmark(QListWidgetItem* item);

private:
    QListWidget& list_;
};

}  // namespace velumo::app
