/*
 * Fills the bookmark list from the document's outline and turns opening, adding and removing a
 * bookmark into a page jump or an operation. A row's position in the list is what removal passes
 * on, and its user data carries the page number that opening reads, so the list has to follow the
 * outline's order without gaps.
 */
#include "bookmark_commands.h"

#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>

#include <algorithm>

#include "controller/operations/bookmark_operations.h"
#include "controller/page_queries.h"
#include "core/brand.h"
#include "core/error_text.h"
#include "core/errors.h"

namespace velumo::app {

// An outline that cannot be read leaves the list empty and says why in the status bar.
void BookmarkCommands::refresh_bookmarks() {
    QListWidget* list = &list_;
    list->clear();
    if (!controller().has_document())
        return;
    std::vector<Bookmark> rows;
    try {
        rows = bookmarks(controller());
    } catch (const std::exception& e) {
        status(QString::fromStdString(user_message(e)), 7000);
        return;
    }
    for (const Bookmark& row : rows) {
        // Four spaces for each level below the first: level 1 gets none and level 3 gets eight.
        // The max keeps a level of 0 from asking for a negative count.
        const QString indent(4 * std::max(0, row.level - 1), ' ');
        auto* item = new QListWidgetItem(indent + QString("%1   ·   %2").arg(row.title).arg(row.page));
        item->setData(Qt::UserRole, row.page);
        list->addItem(item);
    }
}

void BookmarkCommands::_open_bookmark(QListWidgetItem* item) { emit page_wanted(item->data(Qt::UserRole).toInt() - 1); }

void BookmarkCommands::add_bookmark() {
    if (!require_doc())
        return;
    bool ok = false;
    const QString title =
        QInputDialog::getText(parent(), "Yer imi", "Başlık:", QLineEdit::Normal, QString(), &ok).trimmed();
    if (!ok || title.isEmpty())
        return;
    // The view counts pages from 0 and bookmarks from 1, so page index 4 is stored as 5;
    // _open_bookmark subtracts the 1 again.
    run_op("Yer imi eklendi", append_bookmark(title, controller().view().page_index + 1));
}

void BookmarkCommands::remove_bookmark() {
    if (!require_doc())
        return;
    const auto selected = list_.selectedItems();
    if (selected.isEmpty()) {
        QMessageBox::information(parent(), brand::APP_NAME, "Silinecek yer imini seçin.");
        return;
    }
    run_op("Yer imi silindi", app::remove_bookmark(list_.row(selected.first())));
}

}  // namespace velumo::app
