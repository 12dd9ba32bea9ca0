// Opening, creating, saving and closing documents; the recent files; drag and drop.

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <iostream>

#include "core/atomic_write.h"
#include "core/brand.h"
#include "dialogs/input_dialogs.h"
#include "engine/file_kinds.h"
#include "engine/insert_pages.h"
#include "engine/new_documents.h"
#include "engine/saving.h"
#include "function_thread.h"
#include "file_names.h"
#include "main_window.h"
#include "mupdf/error.h"

namespace velumo::app {

namespace {

// Gets documents in and out of the window's tabs. Dialogs, recent entries, external targets and
// drops of PDFs lead to open_path, which loads and unlocks a document and passes it to
// _open_document to be placed in a tab; images become a new PDF first, or are appended to the
// current document. The tabs live in _docs, and _doc_index selects the one that session() and
// current_doc() act on, so it must be set before either is used. Saving ends in _write, which
// updates the session's path and dirty flag only after the file is written.
constexpr int kMaxRecent = 8;

std::vector<std::string> local_paths(const QStringList& paths) {
    std::vector<std::string> result;
    for (const QString& p : paths)
        result.push_back(local_name(p));
    return result;
}

}  // namespace

void MainWindow::open_file() {
    const QString path = QFileDialog::getOpenFileName(this, "PDF aç", QString(),
                                                      "PDF ve resim (*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp)");
    if (!path.isEmpty())
        open_path(path);
}

// Images branch off to become a new unsaved document. For a PDF, every failure or cancelled
// password returns before _open_document, so the existing tabs stay as they were. Nothing is
// returned: callers that depend on the outcome must check the session afterwards.
void MainWindow::open_path(const QString& path, bool new_tab) {
    if (engine::is_image_path(local_name(path))) {
        _new_from_paths({path});
        return;
    }
    // Only a wrong password repeats the loop; success, cancellation and errors all return.
    for (;;) {
        std::optional<mu::Document> doc;
        try {
            doc.emplace(mu::Document::open_file(local_name(path)));
        } catch (const std::exception& e) {
            QMessageBox::warning(this, brand::APP_NAME, QString("Dosya açılamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
            return;
        }
        QString password;
        try {
            if (doc->needs_password()) {
                auto typed = ask_password(this, path);
                if (!typed)
                    return;
                if (!doc->authenticate(typed->toStdString())) {
                    doc.reset();
                    QMessageBox::warning(this, brand::APP_NAME, "Parola yanlış.");
                    continue;  // opened afresh for the next attempt
                }
                password = *typed;
            }
            // Asked only after authentication, since the pages of a locked document are not
            // available before that.
            if (doc->page_count() == 0) {
                QMessageBox::warning(this, brand::APP_NAME, "Bu PDF boş.");
                return;
            }
        } catch (const std::exception& e) {
            QMessageBox::warning(this, brand::APP_NAME, QString("Dosya açılamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
            return;
        }
        _open_document(std::move(*doc), path, password, new_tab);
        return;
    }
}

// Takes ownership of doc. Without a path the document counts as never saved: it skips the search
// for an open copy and the recent list, and its first save asks for a name.
void MainWindow::_open_document(mu::Document doc, const std::optional<QString>& path, const QString& password,
                                bool force_new) {
    _commit_open_line_edit();
    if (path) {
        // Both sides go through canonical(), so different spellings of one path can match. On a
        // match that tab is shown and the freshly loaded doc is dropped, which keeps any unsaved
        // edits in the open copy.
        const QString wanted = canonical(*path);
        for (std::size_t i = 0; i < _docs.size(); ++i) {
            const auto& other = _docs[i]->session.path();
            if (other && canonical(QString::fromStdString(*other)) == wanted) {
                _doc_index = static_cast<int>(i);
                _switching_tab = true;
                refresh_view(true);
                _switching_tab = false;
                return;
            }
        }
    }
    // An empty current tab is reused even when a new one was requested. The scroll position must
    // be stored before _doc_index moves, while the old tab is still current.
    if (force_new && !current_doc().is_empty()) {
        _save_tab_scroll();
        _docs.push_back(std::make_unique<DocState>());
        _doc_index = static_cast<int>(_docs.size()) - 1;
    } else {
        _make_current_tab_for_new_document();
    }
    current_doc().session.adopt(std::move(doc), path ? std::optional<std::string>(path->toStdString()) : std::nullopt,
                                password.toStdString());
    current_doc().reset_view();
    // Cleared before the refresh, so that no rendering of the previous document is shown for the
    // new one.
    _clear_render_caches();
    if (path)
        remember(*path);
    refresh_view(true);
    // A zero timer runs fit_width once control is back in the event loop, after this call has
    // finished.
    QTimer::singleShot(0, this, &MainWindow::fit_width);
}

void MainWindow::new_blank() {
    _make_current_tab_for_new_document();
    try {
        // With no path given, the first save() goes on to save_as().
        current_doc().session.adopt(engine::new_blank_document(), std::nullopt, "");
    } catch (const std::exception& e) {
        QMessageBox::warning(this, brand::APP_NAME, QString("İşlem tamamlanamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
    }
    current_doc().reset_view();
    _clear_render_caches();
    refresh_view(true);
    QTimer::singleShot(0, this, &MainWindow::fit_width);
}

void MainWindow::new_from_images() {
    const QStringList paths = QFileDialog::getOpenFileNames(this, "Resimler", QString(),
                                                            "Resimler (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp *.gif)");
    if (!paths.isEmpty())
        _new_from_paths(paths);
}

void MainWindow::_new_from_paths(const QStringList& paths) {
    std::optional<mu::Document> doc;
    try {
        doc.emplace(engine::pages_from_images(local_paths(paths)));
    } catch (const std::exception& e) {
        QMessageBox::warning(this, brand::APP_NAME,
                             QString("Resimlerden PDF oluşturulamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    _open_document(std::move(*doc), std::nullopt, QString());
    // Set after adoption because the pages exist only in memory; confirm_discard then asks before
    // they are lost. The tabs and title are updated again since _open_document refreshed them
    // before the flag was set.
    session().set_dirty(true);
    _sync_doc_tabs();
    update_title();
}

void MainWindow::_append_images(const QStringList& paths) {
    const auto files = local_paths(paths);
    run_op("Resimler eklendi", [files](mu::Document& doc) {
        mu::Document images = engine::pages_from_images(files);
        // The current page count is the insert position: with 5 pages the images go in at 5,
        // behind the existing ones.
        engine::insert_document_pages(doc, images, doc.page_count());
        return std::string();
    }, true);
}

void MainWindow::open_external_target(const QString& target) {
    QString path = target.trimmed();
    if (path.isEmpty())
        return;
    // For "~/a.pdf", mid(1) leaves "/a.pdf" to join to the home path. A bare "~" becomes the home
    // directory and fails the file check below; "~name/a.pdf" is not expanded.
    if (path == "~" || path.startsWith("~/"))
        path = QDir::homePath() + path.mid(1);
    if (!QFileInfo(path).isFile()) {
        QMessageBox::warning(this, brand::APP_NAME, QString("Dosya açılamadı:\n%1").arg(target));
        return;
    }
    open_path(path);
}

bool MainWindow::save() {
    if (!session().has_document())
        return false;
    if (!session().path())
        return save_as();
    return _write(QString::fromStdString(*session().path()));
}

bool MainWindow::save_as() {
    if (!session().has_document())
        return false;
    const QString proposed = session().path() ? QString::fromStdString(*session().path()) : QString("belge.pdf");
    const QString chosen = QFileDialog::getSaveFileName(this, "Kaydet", proposed, "PDF (*.pdf)");
    if (chosen.isEmpty())
        return false;
    return _write(with_pdf_extension(chosen));
}

bool MainWindow::_write(const QString& path) {
    try {
        // The bytes are built before the writer is called, so an error there never reaches the
        // target file. Any exception leaves path and dirty flag unchanged.
        write_file_atomically(local_name(path), engine::saved_bytes(session()));
    } catch (const std::exception& e) {
        std::cerr << "Kaydedilemedi: " << path.toStdString() << ": " << e.what() << std::endl;
        QMessageBox::warning(this, brand::APP_NAME, QString("Kaydedilemedi.\n\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    session().set_path(path.toStdString());
    session().set_dirty(false);
    remember(path);
    update_chrome();
    _sync_doc_tabs();
    _show_status("Kaydedildi", 3000);
    return true;
}

// Returns true when the current document may be dropped. Choosing to save passes on the result of
// save(), so a failed write or a cancelled file dialog also counts as a refusal.
bool MainWindow::confirm_discard() {
    if (!session().has_document() || !session().dirty())
        return true;
    QMessageBox box(QMessageBox::Question, brand::APP_NAME, "Değişiklikler kaydedilsin mi?", QMessageBox::NoButton, this);
    QPushButton* save_button = box.addButton("Kaydet", QMessageBox::AcceptRole);
    QPushButton* discard_button = box.addButton("Kaydetme", QMessageBox::DestructiveRole);
    QPushButton* cancel_button = box.addButton("Vazgeç", QMessageBox::RejectRole);
    box.setEscapeButton(cancel_button);
    box.exec();
    if (box.clickedButton() == save_button)
        return save();
    return box.clickedButton() == discard_button;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (worker && worker->isRunning()) {
        QMessageBox::information(this, brand::APP_NAME, "Metin tanıma bitmeden pencere kapanmaz.");
        event->ignore();
        return;
    }
    const int previous = _doc_index;
    // Each tab is made current in turn because confirm_discard looks only at the current one.
    // Sessions are closed in a second pass: if the second of three tabs refuses, the first may
    // have been saved, but all three stay open.
    for (std::size_t i = 0; i < _docs.size(); ++i) {
        _doc_index = static_cast<int>(i);
        if (!confirm_discard()) {
            _doc_index = previous;
            refresh_view(true);
            event->ignore();
            return;
        }
    }
    for (auto& doc : _docs)
        doc->session.close();
    event->accept();
}

void MainWindow::remember(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value("recent").toStringList();
    // Removing before prepending moves a known path to the front without a duplicate. A new path
    // on a full list makes 9 entries, and the oldest is cut.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecent)
        recent.removeLast();
    settings.setValue("recent", recent);
    rebuild_recent();
}

void MainWindow::rebuild_recent() {
    recent_menu->clear();
    const QStringList recent = QSettings().value("recent").toStringList();
    if (recent.isEmpty()) {
        recent_menu->addAction("Henüz yok")->setEnabled(false);
        return;
    }
    for (const QString& path : recent)
        connect(recent_menu->addAction(QFileInfo(path).fileName()), &QAction::triggered, this,
                [this, path] { open_path(path); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList pdfs, images;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Empty for URLs that are not local files, which are skipped.
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        if (engine::is_pdf_path(local_name(path)))
            pdfs << path;
        else if (engine::is_image_path(local_name(path)))
            images << path;
    }
    if (!pdfs.isEmpty() && !images.isEmpty()) {
        QMessageBox::information(this, brand::APP_NAME, "PDF ve resimleri ayrı bırakın.");
        return;
    }
    if (!images.isEmpty()) {
        if (session().has_document())
            _append_images(images);
        else
            _new_from_paths(images);
        return;
    }
    if (pdfs.isEmpty())
        return;
    if (!session().has_document()) {
        open_path(pdfs.takeFirst());
        // Of a.pdf, b.pdf and c.pdf, the first is opened and the other two merged into it. The
        // check is needed because opening may have failed or been cancelled.
        if (!pdfs.isEmpty() && session().has_document())
            _merge_paths(pdfs, -1);
        return;
    }
    QMessageBox box(QMessageBox::Question, brand::APP_NAME, "Bırakılan PDF ne yapılsın?", QMessageBox::NoButton, this);
    QPushButton* append = box.addButton("Sona ekle", QMessageBox::AcceptRole);
    QPushButton* open_new = box.addButton("Yeni belge olarak aç", QMessageBox::ActionRole);
    box.addButton("Vazgeç", QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == append) {
        _merge_paths(pdfs, -1);
    } else if (box.clickedButton() == open_new) {
        // The first file may fill an empty tab; a file that is already open just brings its tab
        // forward.
        for (const QString& pdf : pdfs)
            open_path(pdf, true);
    }
}

}  // namespace velumo::app
