// Page commands: rotate, delete, duplicate, add, move and reorder pages, merge other PDFs in,
// and save pages as new files.

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>

#include <iostream>
#include <numeric>

#include "core/atomic_write.h"
#include "core/brand.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/page_dialogs.h"
#include "engine/insert_pages.h"
#include "engine/new_documents.h"
#include "engine/page_ranges.h"
#include "engine/pages.h"
#include "file_names.h"
#include "main_window.h"
#include "thumbnail_list.h"

namespace velumo::app {

namespace {

const std::string kNoResult;

// Saved as the program saves documents of its own: garbage collected and compressed.
void save_pages(const mu::Document& doc, const std::vector<int>& pages, const QString& path) {
    mu::WriteOptions options;
    options.garbage = 4;
    options.compress = true;
    // The pages are extracted and written out in memory before the file is touched, so an error up
    // to that point leaves an existing file at the path as it was.
    write_file_atomically(local_name(path), engine::extract_pages(doc, pages).write(options));
}

}  // namespace

void MainWindow::rotate_current(int delta) { rotate_index(page_index(), delta); }

void MainWindow::rotate_index(int index, int delta) {
    if (!require_doc())
        return;
    run_op("Sayfa döndürüldü", [index, delta](mu::Document& doc) {
        engine::rotate_pages(doc, {index}, delta);
        return kNoResult;
    });
}

void MainWindow::rotate_all() {
    if (!require_doc())
        return;
    run_op("Sayfalar döndürüldü", [](mu::Document& doc) {
        // The page list is built inside the operation from the document it receives: three pages
        // give 0, 1, 2.
        std::vector<int> all(static_cast<std::size_t>(doc.page_count()));
        std::iota(all.begin(), all.end(), 0);
        engine::rotate_pages(doc, all, 90);
        return kNoResult;
    });
}

void MainWindow::delete_current() { delete_index(page_index()); }

void MainWindow::delete_index(int index) {
    // The document check comes first, so without one the question isn't asked. Pages count from 0
    // in the code and from 1 on screen, hence the added 1.
    if (!require_doc() || !confirm(this, QString("Sayfa %1 silinsin mi?").arg(index + 1)))
        return;
    run_op("Sayfa silindi", [index](mu::Document& doc) {
        engine::delete_pages(doc, {index});
        return kNoResult;
    }, true);
}

void MainWindow::duplicate_current() { duplicate_index(page_index()); }

// The view moves to the next index only when the operation succeeds: duplicating index 2 leads to
// index 3. After a failure the current page stays as it is.
void MainWindow::duplicate_index(int index) {
    if (!require_doc())
        return;
    if (run_op("Sayfa çoğaltıldı", [index](mu::Document& doc) {
            engine::duplicate_page(doc, index);
            return kNoResult;
        }, true))
        go_page(index + 1);
}

void MainWindow::add_blank() { add_blank_at(page_index()); }

// Like duplicate_index(), goes to the page after the given one, and only once the insertion has
// succeeded.
void MainWindow::add_blank_at(int index) {
    if (!require_doc())
        return;
    if (run_op("Boş sayfa eklendi", [index](mu::Document& doc) {
            engine::insert_blank_after(doc, index);
            return kNoResult;
        }, true))
        go_page(index + 1);
}

// The fixed sequence of every reorder: the flag and the new current page first, the old page
// back and the thumbnails rebuilt when the operation fails, the flag cleared last.
bool MainWindow::_apply_order(const std::vector<int>& order, int new_page, int old_page, const QString& success) {
    // While this is set, _thumbs_reordered() returns at once, so changes to the list during the
    // operation or the rebuild can't start another reorder.
    _sorting_pages = true;
    set_page_index(new_page);
    const bool done = run_op(success, [order](mu::Document& doc) {
        engine::reorder_pages(doc, order);
        return kNoResult;
    }, true);
    if (!done) {
        set_page_index(old_page);
        refresh_view(true);
    }
    _sorting_pages = false;
    return done;
}

// Turns a drag in the thumbnail list into a page order. The rows already stand in their new
// places, but each item still carries its old page index, so reading them from top to bottom gives
// the order. With three pages, dragging the first to the end gives 1, 2, 0.
void MainWindow::_thumbs_reordered() {
    if (_sorting_pages || !has_pages())
        return;
    std::vector<int> order;
    for (int row = 0; row < thumbs->count(); ++row) {
        QListWidgetItem* item = thumbs->item(row);
        if (!item)
            return;
        order.push_back(item->data(Qt::UserRole).toInt());
    }
    const int count = session().doc().page_count();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(static_cast<std::size_t>(count));
    std::iota(identity.begin(), identity.end(), 0);
    // An order equal to the identity means nothing moved. A sorted order that differs from it has
    // a missing, repeated or extra page, and applying that would lose or double pages, so both
    // cases stop here.
    if (order == identity || sorted != identity)
        return;
    // The current page keeps its identity, not its position: for the order 1, 2, 0 with page 0
    // current, the new index is 2.
    const auto found = std::find(order.begin(), order.end(), page_index());
    const int new_page = found == order.end() ? 0 : static_cast<int>(found - order.begin());
    _apply_order(order, new_page, page_index(), "Sayfa sırası değişti");
}

void MainWindow::move_index(int index, int delta) {
    if (!require_doc())
        return;
    const int count = session().doc().page_count();
    const int target = index + delta;
    // Moving past either end does nothing. The check also keeps the insertion below in range,
    // because after the removal the largest valid position is count - 1.
    if (target < 0 || target >= count)
        return;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Removing first and then inserting at target works in both directions. With four pages,
    // moving index 1 down by 1 gives 0, 2, 3 and then 0, 2, 1, 3.
    order.erase(order.begin() + index);
    order.insert(order.begin() + target, index);
    _apply_order(order, target, index, "Sayfa taşındı");
}

void MainWindow::reorder_pages() {
    if (!require_doc())
        return;
    // Read before the dialog so that _apply_order() can return to this page if the operation
    // fails.
    const int before = page_index();
    auto order = ask_reorder(this, session().doc().page_count());
    if (!order)
        return;
    const auto found = std::find(order->begin(), order->end(), before);
    // If the current page doesn't occur in the new order, the view falls back to the first page.
    const int new_page = found == order->end() ? 0 : static_cast<int>(found - order->begin());
    if (_apply_order(*order, new_page, before, "Sayfa sırası değişti"))
        go_page(new_page);
}

void MainWindow::_thumb_menu(const QPoint& position) {
    QListWidgetItem* item = thumbs->itemAt(position);
    if (!item || !has_pages())
        return;
    // The actions capture this index by value and not the list item, so they stay valid if the
    // thumbnails are rebuilt while one of them runs.
    const int index = item->data(Qt::UserRole).toInt();
    const int count = session().doc().page_count();
    QMenu menu(this);
    menu.addAction("Sağa döndür", this, [this, index] { rotate_index(index, 90); });
    menu.addAction("Sola döndür", this, [this, index] { rotate_index(index, -90); });
    menu.addSeparator();
    menu.addAction("Sonrasına boş sayfa", this, [this, index] { add_blank_at(index); });
    menu.addAction("Sonrasına PDF ekle…", this, [this, index] { insert_after(index); });
    menu.addAction("Bu sayfayı ayır…", this, [this, index] { extract_index(index); });
    menu.addSeparator();
    menu.addAction("Yukarı taşı", this, [this, index] { move_index(index, -1); })->setEnabled(index > 0);
    // The two move entries are disabled at the ends of the document, matching the range check in
    // move_index().
    menu.addAction("Aşağı taşı", this, [this, index] { move_index(index, 1); })->setEnabled(index < count - 1);
    menu.addAction("Çoğalt", this, [this, index] { duplicate_index(index); });
    menu.addSeparator();
    menu.addAction("Sil", this, [this, index] { delete_index(index); });
    // exec() blocks until the menu closes, which is why the menu can live on the stack. The
    // position is relative to the list's viewport, so the viewport does the mapping.
    menu.exec(thumbs->viewport()->mapToGlobal(position));
}

void MainWindow::merge_files() {
    if (!require_doc())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(this, "Birleştirilecek PDF", QString(), "PDF (*.pdf)");
    // A position of -1 asks _merge_paths() to append at the end.
    if (!paths.isEmpty())
        _merge_paths(paths, -1);
}

void MainWindow::insert_from_file() { insert_after(page_index()); }

void MainWindow::insert_after(int index) {
    if (!require_doc())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(this, "Eklenecek PDF", QString(), "PDF (*.pdf)");
    if (!paths.isEmpty())
        _merge_paths(paths, index + 1);
}

// One undo step for all files; the companions close when this returns, whatever happened.
void MainWindow::_merge_paths(const QStringList& paths, int position) {
    // Shared ownership lets the operation hold the opened documents without copying them.
    auto companions = std::make_shared<std::vector<mu::Document>>();
    for (const QString& path : paths) {
        auto companion = _open_companion(path);
        // Every file is opened before the document is changed, so one that is refused or cancelled
        // calls off the whole merge.
        if (!companion)
            return;
        companions->push_back(std::move(*companion));
    }
    run_op("Sayfalar eklendi", [companions, position](mu::Document& doc) {
        int at = position;
        for (const mu::Document& companion : *companions) {
            // When appending, the page count is read again for each file, so the files follow one
            // another in the chosen order.
            const int insert_at = at < 0 ? doc.page_count() : at;
            engine::insert_document_pages(doc, companion, insert_at);
            // A fixed position moves on by the pages just inserted. Starting at 3 with files of 2
            // and 4 pages, the first goes in at 3 and the second at 5.
            if (at >= 0)
                at += companion.page_count();
        }
        return kNoResult;
    }, true);
}

// Opens a file whose pages are to be merged in, asking for its password if needed. An empty result
// means that the user cancelled or has already been shown the reason.
std::optional<mu::Document> MainWindow::_open_companion(const QString& path) {
    // If the chosen file is the one being edited, its pages come from a snapshot of the session
    // and not from the file on disk. Canonical paths are compared so that two spellings of one
    // path still match.
    if (session().path() && canonical(QString::fromStdString(*session().path())) == canonical(path))
        return mu::Document::open_bytes(session().snapshot());
    // Each round opens the file afresh. Only a wrong password leads to another round; success,
    // cancelling and a failed opening all leave the loop.
    for (;;) {
        std::optional<mu::Document> doc;
        try {
            doc.emplace(mu::Document::open_file(local_name(path)));
            if (!doc->needs_password()) {
                if (doc->page_count() == 0) {
                    QMessageBox::warning(this, brand::APP_NAME, "Dosyada sayfa yok.");
                    return std::nullopt;
                }
                return doc;
            }
        } catch (const std::exception& e) {
            QMessageBox::warning(this, brand::APP_NAME, QString("Dosya açılamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
            return std::nullopt;
        }
        auto password = ask_password(this, path);
        if (!password)
            return std::nullopt;
        if (doc->authenticate(password->toStdString()))
            return doc;
        doc.reset();
        QMessageBox::warning(this, brand::APP_NAME, "Parola yanlış.");
    }
}

void MainWindow::extract_index(int index) {
    if (!require_doc())
        return;
    QString path = QFileDialog::getSaveFileName(this, "Sayfayı ayır", QString("sayfa-%1.pdf").arg(index + 1), "PDF (*.pdf)");
    if (path.isEmpty())
        return;
    try {
        save_pages(session().doc(), {index}, with_pdf_extension(path));
    } catch (const std::exception& e) {
        std::cerr << "Sayfa kaydedilemedi: " << e.what() << std::endl;
        return;
    }
    _show_status("Sayfa ayrı PDF olarak kaydedildi", 4000);
}

// Saves pages as one file each, as one file for the given ranges, or as one file with just the
// current page. The open document is only read, so nothing goes through run_op.
void MainWindow::split_pages() {
    if (!require_doc())
        return;
    auto choice = ask_split(this);
    if (!choice)
        return;
    const mu::Document& doc = session().doc();
    const int count = doc.page_count();
    std::vector<int> pages;
    try {
        if (choice->first == "each") {
            const QString folder = QFileDialog::getExistingDirectory(this, "Kayıt klasörü");
            if (folder.isEmpty())
                return;
            // The page number is padded to three digits, giving sayfa-001.pdf and sayfa-012.pdf,
            // so sorting by name keeps page order up to page 999.
            for (int i = 0; i < count; ++i)
                save_pages(doc, {i}, QString("%1/sayfa-%2.pdf").arg(folder).arg(i + 1, 3, 10, QChar('0')));
            _show_status("Sayfalar ayrıldı", 4000);
            return;
        }
        // The ranges are parsed before the save dialog appears, so a mistake in them is reported
        // before the user has to choose a file name.
        pages = choice->first == "ranges" ? engine::parse_ranges(choice->second.toStdString(), count)
                                          : std::vector<int>{page_index()};
    } catch (const std::exception& e) {
        QMessageBox::warning(this, brand::APP_NAME, QString::fromUtf8(e.what()));
        return;
    }
    QString path = QFileDialog::getSaveFileName(this, "Ayıkla", "sayfalar.pdf", "PDF (*.pdf)");
    if (path.isEmpty())
        return;
    try {
        save_pages(doc, pages, with_pdf_extension(path));
    } catch (const std::exception& e) {
        std::cerr << "Sayfalar kaydedilemedi: " << e.what() << std::endl;
        return;
    }
    _show_status("Sayfalar kaydedildi", 4000);
}

}  // namespace velumo::app
