#pragma once
// Page commands: rotate, delete, duplicate, add, move and reorder pages, merge other PDFs in, and
// save pages as files of their own.

#include <QStringList>

#include <vector>

#include "commands/window_command.h"

class QPoint;

namespace velumo::app {

class PageCommands : public WindowCommand {
public:
    using WindowCommand::WindowCommand;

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
};

}  // namespace velumo::app
