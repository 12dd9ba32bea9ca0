/*
 * Runs the page edits: turning, deleting, copying, inserting, reordering and writing pages to
 * files of their own. The entries for the current page pass its index to the variants that take
 * one, which the thumbnail menu calls too. The three ways to reorder each build a list of old page
 * indices in their new order and end in _apply_order. Page indices count from 0 and gain 1 in
 * texts shown to the user.
 */
#include "page_commands.h"

#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScopedValueRollback>

#include <algorithm>
#include <numeric>

#include "commands/companion_document.h"
#include "common/file_names.h"
#include "controller/opened_pdf.h"
#include "controller/operations/page_operations.h"
#include "controller/page_queries.h"
#include "controller/saving.h"
#include "core/brand.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/page_dialogs.h"
#include "thumbnail_list.h"

namespace velumo::app {

namespace {
// A page file that cannot be written is said so, not only logged.
const QString kSaveFailed = "Kaydedilemedi.";
}  // namespace

void PageCommands::rotate_current(int delta) { rotate_index(controller().view().page_index, delta); }

void PageCommands::rotate_index(int index, int delta) {
    if (require_doc())
        run_op("Sayfa döndürüldü", rotate_pages({index}, delta));
}

void PageCommands::rotate_all() {
    if (require_doc())
        run_op("Sayfalar döndürüldü", rotate_every_page(90));
}

void PageCommands::delete_current() { delete_index(controller().view().page_index); }

void PageCommands::delete_index(int index) {
    if (!require_doc() || !confirm(parent(), QString("Sayfa %1 silinsin mi?").arg(index + 1)))
        return;
    run_breaking_op("Sayfa silindi", delete_pages({index}), true);
}

void PageCommands::duplicate_current() { duplicate_index(controller().view().page_index); }

void PageCommands::duplicate_index(int index) {
    // The view is sent to the next index only if the operation succeeded; a refused copy leaves it
    // where it is.
    if (require_doc() && run_op("Sayfa çoğaltıldı", duplicate_page(index), true))
        emit page_wanted(index + 1);
}

void PageCommands::add_blank() { add_blank_at(controller().view().page_index); }

void PageCommands::add_blank_at(int index) {
    // After a blank page is added behind index 2, index 3 is the one asked for.
    if (require_doc() && run_op("Boş sayfa eklendi", insert_blank_after(index), true))
        emit page_wanted(index + 1);
}

// The fixed sequence of every reorder: the flag and the new current page first, the old page back
// and the thumbnails rebuilt when the operation fails, the flag cleared last.
bool PageCommands::_apply_order(const std::vector<int>& order, int new_page, int old_page, const QString& success) {
    // While the flag is set, _thumbs_reordered returns at once, so changes to the list made during
    // the operation do not start another reorder. The rollback restores it on every way out,
    // including an exception.
    QScopedValueRollback sorting(_sorting_pages, true);
    controller().view().page_index = new_page;
    const bool done = run_breaking_op(success, app::reorder_pages(order), true);
    if (!done) {
        controller().view().page_index = old_page;
        emit view_stale();
    } else {
        emit page_top_wanted(new_page);  // the page moved: the view goes with it
    }
    return done;
}

void PageCommands::_thumbs_reordered() {
    if (_sorting_pages || !controller().has_pages())
        return;
    ThumbnailList* thumbs = &thumbs_;
    std::vector<int> order;
    for (int row = 0; row < thumbs->count(); ++row) {
        QListWidgetItem* item = thumbs->item(row);
        if (!item)
            return;
        // Each row still carries the page index it had before the drag, so the list reads as "old
        // page at each new place": dragging the first of three pages to the end gives 1, 2, 0.
        order.push_back(item->data(Qt::UserRole).toInt());
    }
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(static_cast<std::size_t>(controller().page_count()));
    std::iota(identity.begin(), identity.end(), 0);
    // Nothing to do if the order is unchanged. The sorted copy must equal 0 to count - 1, which
    // rejects a list with a page missing or repeated, for instance one that does not match the
    // document.
    if (order == identity || sorted != identity)
        return;
    const int current = controller().view().page_index;
    const auto found = std::find(order.begin(), order.end(), current);
    // The current page keeps its content and gets a new number: with the order 1, 2, 0 and page 0
    // current, it is found at place 2.
    const int new_page = found == order.end() ? 0 : static_cast<int>(found - order.begin());
    _apply_order(order, new_page, current, "Sayfa sırası değişti");
}

void PageCommands::move_index(int index, int delta) {
    if (!require_doc())
        return;
    const int count = controller().page_count();
    const int target = index + delta;
    if (target < 0 || target >= count)
        return;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The target is the place in the finished order, so it holds after the removal in both
    // directions. With four pages, index 1 and delta 1, the list goes from 0, 1, 2, 3 to 0, 2, 3
    // and then to 0, 2, 1, 3.
    order.erase(order.begin() + index);
    order.insert(order.begin() + target, index);
    _apply_order(order, target, index, "Sayfa taşındı");
}

void PageCommands::reorder_pages() {
    if (!require_doc())
        return;
    const int before = controller().view().page_index;
    auto order = ask_reorder(parent(), controller().page_count());
    if (!order)
        return;
    const auto found = std::find(order->begin(), order->end(), before);
    const int new_page = found == order->end() ? 0 : static_cast<int>(found - order->begin());
    if (_apply_order(*order, new_page, before, "Sayfa sırası değişti"))
        emit page_wanted(new_page);
}

void PageCommands::_thumb_menu(const QPoint& position) {
    QListWidgetItem* item = thumbs_.itemAt(position);
    if (!item || !controller().has_pages())
        return;
    const int index = item->data(Qt::UserRole).toInt();
    const int count = controller().page_count();
    QMenu menu(parent());
    // Returns the action so that the move entries can be disabled at the ends of the document,
    // matching the range check in move_index. The handlers capture the index by value.
    auto add = [&](const QString& label, auto handler) { return menu.addAction(label, this, guarded(handler)); };
    add("Sağa döndür", [this, index] { rotate_index(index, 90); });
    add("Sola döndür", [this, index] { rotate_index(index, -90); });
    menu.addSeparator();
    add("Sonrasına boş sayfa", [this, index] { add_blank_at(index); });
    add("Sonrasına PDF ekle…", [this, index] { insert_after(index); });
    add("Bu sayfayı ayır…", [this, index] { extract_index(index); });
    menu.addSeparator();
    add("Yukarı taşı", [this, index] { move_index(index, -1); })->setEnabled(index > 0);
    add("Aşağı taşı", [this, index] { move_index(index, 1); })->setEnabled(index < count - 1);
    add("Çoğalt", [this, index] { duplicate_index(index); });
    menu.addSeparator();
    add("Sil", [this, index] { delete_index(index); });
    // The menu is a local object; exec keeps it alive until the user has chosen or closed it.
    menu.exec(thumbs_.viewport()->mapToGlobal(position));
}

void PageCommands::merge_files() {
    if (!require_doc())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(parent(), "Birleştirilecek PDF", QString(), "PDF (*.pdf)");
    if (!paths.isEmpty())
        _merge_paths(paths, -1);
}

void PageCommands::insert_from_file() { insert_after(controller().view().page_index); }

void PageCommands::insert_after(int index) {
    if (!require_doc())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(parent(), "Eklenecek PDF", QString(), "PDF (*.pdf)");
    if (!paths.isEmpty())
        _merge_paths(paths, index + 1);
}

void PageCommands::_merge_paths(const QStringList& paths, int position) {
    std::vector<OpenedPdf> companions;
    for (const QString& path : paths) {
        auto companion = open_companion(controller(), parent(), path);
        // All files are opened before the operation runs, so one that cannot be opened ends the
        // whole merge with no page inserted.
        if (!companion)
            return;
        companions.push_back(std::move(*companion));
    }
    run_op("Sayfalar eklendi", insert_documents(std::move(companions), position), true);
}

void PageCommands::extract_index(int index) {
    if (!require_doc())
        return;
    const QString path = QFileDialog::getSaveFileName(
        parent(), "Sayfayı ayır", beside_document(QString("sayfa-%1.pdf").arg(index + 1)), "PDF (*.pdf)");
    if (path.isEmpty())
        return;
    if (barrier(
            parent(), [&] { write_pages(controller(), {index}, with_pdf_extension(path)); }, kSaveFailed))
        status("Sayfa ayrı PDF olarak kaydedildi", 4000);
}

void PageCommands::split_pages() {
    if (!require_doc())
        return;
    auto choice = ask_split(parent());
    if (!choice)
        return;
    // "each" writes the whole document to a folder and returns; the other choices share the single
    // output file below.
    if (choice->first == "each") {
        const QString folder = QFileDialog::getExistingDirectory(parent(), "Kayıt klasörü", document_folder());
        if (folder.isEmpty())
            return;
        try {
            write_each_page(controller(), folder);
        } catch (const std::exception& e) {
            QMessageBox::warning(parent(), brand::APP_NAME, message_of(e, kSaveFailed));
            return;
        }
        status("Sayfalar ayrıldı", 4000);
        return;
    }
    // The current page is the default, replaced only when ranges were given.
    std::vector<int> pages{controller().view().page_index};
    if (choice->first == "ranges") {
        try {
            pages = parse_page_ranges(choice->second, controller().page_count());
        } catch (const std::exception& e) {
            // The parser's own message is shown, and the user is not asked for a file name.
            QMessageBox::warning(parent(), brand::APP_NAME, QString::fromUtf8(e.what()));
            return;
        }
    }
    const QString path =
        QFileDialog::getSaveFileName(parent(), "Ayıkla", beside_document("sayfalar.pdf"), "PDF (*.pdf)");
    if (path.isEmpty())
        return;
    if (barrier(
            parent(), [&] { write_pages(controller(), pages, with_pdf_extension(path)); }, kSaveFailed))
        status("Sayfalar kaydedildi", 4000);
}

}  // namespace velumo::app
