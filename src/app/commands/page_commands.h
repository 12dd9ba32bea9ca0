#pragma once
// Page commands: rotate, delete, duplicate, add, move and reorder pages, merge other PDFs in, and
// save pages as files of their own.

#include <QStringList>

#include <vector>

#include "commands/command.h"

class QPoint;

namespace velumo::app {

class ThumbnailList;

class PageCommands : public Command {
public:
    // `thumbs` is the thumbnail list, whose context menu and reordering these serve.
    PageCommands(const CommandContext& context, ThumbnailList& thumbs) : Command(context), thumbs_(thumbs) {}

    void rotate_current(int delta);
    void rotate_index(int index, int delta);
    void rotate_all();
    void delete_current();
    void delete_index(int index);
    void duplicate_current();
    void duplicate_index(int index);
    void add_blank();
    void add_blank_at(int index);
    void move_index(int index, int delta);
    void insert_from_file();
    void insert_after(int index);
    void merge_files();
    void extract_index(int index);
    void split_pages();
    void reorder_pages();
    // The files' pages at `position` (-1: after the last page), as one undo step.
    void _merge_paths(const QStringList& paths, int position);

    // the thumbnail list's notifications
    void _thumb_menu(const QPoint& position);
    void _thumbs_reordered();

    bool _sorting_pages = false;  // a reorder from the thumbnail list is being applied

private:
    bool _apply_order(const std::vector<int>& order, int new_page, int old_page, const QString& success);

    ThumbnailList& thumbs_;
};

}  // namespace velumo::app
