#pragma once
// Page commands: rotate, delete, duplicate, add, move and reorder pages, merge other PDFs in, and
// save pages as files of their own.

#include <QStringList>

#include <optional>
#include <vector>

#include "commands/command.h"

class QPoint;

namespace velumo::app {

class OpenedPdf;

class PageCommands : public Command {
public:
    using Command::Command;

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
    // Another PDF to take pages from: the open file's own current state when it is that file;
    // nothing (after telling why) when it cannot be opened or the password is not given.
    std::optional<OpenedPdf> _open_companion(const QString& path);

    // the thumbnail list's notifications
    void _thumb_menu(const QPoint& position);
    void _thumbs_reordered();

    bool _sorting_pages = false;  // a reorder from the thumbnail list is being applied

private:
    bool _apply_order(const std::vector<int>& order, int new_page, int old_page, const QString& success);
};

}  // namespace velumo::app
