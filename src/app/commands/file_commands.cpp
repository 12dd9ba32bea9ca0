/*
 * Brings documents into tabs, writes them to disk and settles them before the window closes. Files
 * and image sets go through _open_document, which chooses the tab, hands the OpenedPdf to the
 * controller and shows it; a blank document is adopted directly. save and save_as both end in
 * _write, whose result travels back through confirm_discard, so a failed or cancelled save counts
 * as not settled. The recent list lives in QSettings, and its menu is rebuilt from there after
 * each change.
 */
#include "file_commands.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include "commands/tab_commands.h"
#include "common/file_names.h"
#include "controller/background_jobs.h"
#include "controller/opened_pdf.h"
#include "controller/operations/page_operations.h"
#include "controller/saving.h"
#include "core/brand.h"
#include "dialogs/download_progress.h"
#include "dialogs/input_dialogs.h"
#include "services/open_target.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

constexpr int kMaxRecent = 8;

}  // namespace

void FileCommands::open_file() {
    const QString path = QFileDialog::getOpenFileName(
        parent(), "PDF aç", QString(), "PDF ve resim (*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp)");
    if (!path.isEmpty())
        open_path(path);
}

void FileCommands::open_path(const QString& path, bool new_tab) {
    // An image cannot be opened as it is: it becomes a new PDF without a file of its own, so the
    // first save asks for a name.
    if (is_image_name(path)) {
        _new_from_paths({path});
        return;
    }
    // Only a wrong password goes round again; success, cancelling, an empty document and a read
    // failure all leave the loop.
    for (;;) {
        std::optional<OpenedPdf> pdf;
        QString password;
        try {
            pdf.emplace(OpenedPdf::open(path));
            if (pdf->needs_password()) {
                auto typed = ask_password(parent(), path);
                if (!typed)
                    return;
                if (!pdf->authenticate(*typed)) {
                    pdf.reset();
                    QMessageBox::warning(parent(), brand::APP_NAME, "Parola yanlış.");
                    continue;  // opened afresh for the next attempt
                }
                // Handed to the controller along with the document; it stays empty for a file that
                // needed no password.
                password = *typed;
            }
            if (pdf->page_count() == 0 || pdf->check_pages() == 0) {
                QMessageBox::warning(parent(), brand::APP_NAME, "Bu PDF boş.");
                return;
            }
        } catch (const std::exception& e) {
            QMessageBox::warning(parent(), brand::APP_NAME,
                                 "Dosya açılamadı.\n\n" + message_of(e, "Dosya açılamadı: " + path + ":"));
            return;
        }
        // Placed after the try block, so a failure while setting up the tab goes on to the caller
        // and is not shown as a file that could not be opened.
        _open_document(std::move(*pdf), path, password, new_tab);
        return;
    }
}

void FileCommands::_open_document(OpenedPdf pdf, const std::optional<QString>& path, const QString& password,
                                  bool force_new) {
    // A line edit still in progress belongs to the document now shown, so it is committed before
    // another tab can become current.
    viewer_.commit_line_edit();
    if (path) {
        if (auto open = controller().tab_with_file(*path)) {
            tabs_._switch_quietly(*open);
            return;  // that tab keeps its document, unsaved changes included
        }
    }
    // A tab is added only when one is asked for and the current tab already holds something; an
    // empty current tab is used instead. The scroll position is saved first, while the old tab is
    // still current.
    if (force_new && !controller().tab_is_empty(controller().doc_index())) {
        tabs_._save_tab_scroll();
        controller().add_tab();
    } else {
        tabs_._make_current_tab_for_new_document();
    }
    // adopt is not told which tab to fill, so the right one must be current by now. The OpenedPdf
    // is moved from and must not be used after this.
    controller().adopt(std::move(pdf), path, password);
    // Blank documents and those made from images have no path and stay out of the recent list.
    if (path)
        remember(*path);
    _show_new_document();
    controller().report_opening();
}

void FileCommands::new_blank() {
    // Made before the tabs are touched, so a failure here leaves them as they were.
    OpenedPdf blank = OpenedPdf::blank();
    tabs_._make_current_tab_for_new_document();
    controller().adopt(std::move(blank), std::nullopt, QString());
    _show_new_document();
}

// A newly placed document starts at the top of its first page, whatever the view showed before,
// and is fitted to the width once the window has laid itself out.
void FileCommands::_show_new_document() {
    tabs_._show_current_tab();
    // A zero timer runs once control is back in the event loop. Passing `this` as its context
    // drops the call if this object is destroyed first.
    QTimer::singleShot(0, this, guarded([this] { emit width_fit_wanted(); }));
}

void FileCommands::new_from_images() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        parent(), "Resimler", QString(), "Resimler (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp *.gif)");
    if (!paths.isEmpty())
        _new_from_paths(paths);
}

void FileCommands::_new_from_paths(const QStringList& paths) {
    std::optional<OpenedPdf> pdf;
    try {
        pdf.emplace(OpenedPdf::from_images(paths));
    } catch (const std::exception& e) {
        QMessageBox::warning(parent(), brand::APP_NAME,
                             "Resimlerden PDF oluşturulamadı.\n\n" + message_of(e, "Resimlerden PDF oluşturulamadı."));
        return;
    }
    _open_document(std::move(*pdf), std::nullopt, QString());
    // These pages exist in no PDF file yet, so the document is marked unsaved and closing it asks
    // first. The mark comes after the tab was shown, which is why the tab names and the title are
    // refreshed again.
    controller().set_dirty(true);
    tabs_._sync_doc_tabs();
    emit title_stale();
}

void FileCommands::_append_images(const QStringList& paths) { run_op("Resimler eklendi", append_images(paths), true); }

// Takes a target given from outside the window. An empty parse result is ignored; a target that
// has to be fetched is staged as a local file first, and both kinds then go through open_path.
void FileCommands::open_external_target(const QString& value) {
    const QString target = services::parse_open_target(value);
    if (target.isEmpty())
        return;
    if (services::is_fetched_target(target)) {
        std::optional<QString> staged;
        try {
            staged = fetch_to_stage(parent(), target);
        } catch (const std::exception& e) {
            QMessageBox::warning(parent(), brand::APP_NAME,
                                 "Dosya açılamadı.\n\n" + message_of(e, "Dosya açılamadı: " + target));
            return;
        }
        // Without a staged file and without an exception there is nothing to open, and no message
        // is shown.
        if (staged)
            open_path(*staged);
        return;
    }
    QString path = target;
    // Only the user's own home is expanded: "~/a.pdf" becomes the home path plus "/a.pdf", while a
    // name such as "~other/a.pdf" stays as it is.
    if (path == "~" || path.startsWith("~/"))
        path = QDir::homePath() + path.mid(1);
    // Missing paths and folders both stop here, before open_path.
    if (!QFileInfo(path).isFile()) {
        QMessageBox::warning(parent(), brand::APP_NAME, QString("Dosya açılamadı:\n%1").arg(target));
        return;
    }
    open_path(path);
}

bool FileCommands::save() {
    if (!controller().has_document())
        return false;
    if (!controller().path())
        return save_as();
    // save_as is for a document without a file; one that has a path is written back there without
    // asking.
    return _write(*controller().path());
}

bool FileCommands::save_as() {
    if (!controller().has_document())
        return false;
    const QString proposed = controller().path().value_or("belge.pdf");
    const QString chosen = QFileDialog::getSaveFileName(parent(), "Kaydet", proposed, "PDF (*.pdf)");
    if (chosen.isEmpty())
        return false;
    return _write(with_pdf_extension(chosen));
}

// Shared end of save and save_as. A failure is shown here and returned as false, and the recent
// list, tab names and status bar change only after the write has succeeded.
bool FileCommands::_write(const QString& path) {
    try {
        write_document(controller(), path);
    } catch (const std::exception& e) {
        QMessageBox::warning(parent(), brand::APP_NAME,
                             "Kaydedilemedi.\n\n" + message_of(e, "Kaydedilemedi: " + path + ":"));
        return false;
    }
    remember(path);
    emit chrome_stale();
    tabs_._sync_doc_tabs();
    status("Kaydedildi", 3000);
    return true;
}

// True means the document may go: there is none, it has no changes, they were saved, or the user
// chose to drop them. Cancelling the file dialog inside save gives false, which keeps the
// document.
bool FileCommands::confirm_discard() {
    if (!controller().has_document() || !controller().dirty())
        return true;
    QMessageBox box(QMessageBox::Question, brand::APP_NAME,
                    QString("“%1” belgesindeki değişiklikler kaydedilsin mi?").arg(controller().file_name()),
                    QMessageBox::NoButton, parent());
    QPushButton* save_button = box.addButton("Kaydet", QMessageBox::AcceptRole);
    QPushButton* discard_button = box.addButton("Kaydetme", QMessageBox::DestructiveRole);
    QPushButton* cancel_button = box.addButton("Vazgeç", QMessageBox::RejectRole);
    // Escape or closing the box counts as "Vazgeç", so the last line returns false and nothing is
    // lost.
    box.setEscapeButton(cancel_button);
    box.exec();
    if (box.clickedButton() == save_button)
        return save();
    return box.clickedButton() == discard_button;
}

// Background work that refuses (text recognition) keeps the window open; any other, such as a
// running save, is waited for: its file must be complete before the program ends.
void FileCommands::close_event(QCloseEvent* event) {
    if (auto refusal = controller().jobs().closing_refusal()) {
        QMessageBox::information(parent(), brand::APP_NAME, *refusal);
        event->ignore();
        return;
    }
    controller().jobs().wait();
    const int previous = controller().doc_index();
    // Every tab is settled before one is removed. If the third is cancelled, the first two are
    // still open, and the tab that was current at the start is shown again.
    for (int i = 0; i < controller().doc_count(); ++i) {
        if (!tabs_._settle_tab(i)) {
            tabs_._show_tab(previous);
            event->ignore();
            return;
        }
    }
    // Index 0 is used throughout because the remaining tabs move down after each removal. The loop
    // ends at a single empty tab, so it relies on remove_tab leaving an empty one behind when the
    // last document goes.
    while (controller().doc_count() > 1 || !controller().tab_is_empty(0))
        controller().remove_tab(0);
    event->accept();
}

void FileCommands::remember(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value("recent").toStringList();
    // Removing the path before prepending it moves a known file to the front without a duplicate.
    // A ninth entry then pushes out the oldest.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecent)
        recent.removeLast();
    settings.setValue("recent", recent);
    rebuild_recent();
}

void FileCommands::rebuild_recent() {
    QMenu* menu = &recent_;
    menu->clear();
    const QStringList recent = QSettings().value("recent").toStringList();
    if (recent.isEmpty()) {
        menu->addAction("Henüz yok")->setEnabled(false);
        return;
    }
    // The menu shows only the file name, so the full path is captured, by value because the loop's
    // reference does not outlive this function.
    for (const QString& path : recent)
        connect(menu->addAction(QFileInfo(path).fileName()), &QAction::triggered, this,
                guarded([this, path] { open_path(path); }));
}

void FileCommands::drag_enter(QDragEnterEvent* event) {
    // Any URLs are accepted here; drop sorts out which of them are usable local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileCommands::drop(QDropEvent* event) {
    QStringList pdfs, images;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile is empty for a URL that is not a local file. Such entries are skipped
        // without a message, as are files that are neither PDF nor image.
        if (path.isEmpty())
            continue;
        if (is_pdf_name(path))
            pdfs << path;
        else if (is_image_name(path))
            images << path;
    }
    if (!pdfs.isEmpty() && !images.isEmpty()) {
        QMessageBox::information(parent(), brand::APP_NAME, "PDF ve resimleri ayrı bırakın.");
        return;
    }
    // With a document open, the images become further pages of it; otherwise they make a new one.
    if (!images.isEmpty()) {
        if (controller().has_document())
            _append_images(images);
        else
            _new_from_paths(images);
        return;
    }
    if (pdfs.isEmpty())
        return;
    if (!controller().has_document()) {
        // The first PDF becomes the document and the rest are merged after it: of three files, one
        // is opened and two are appended. The second has_document check covers an opening that
        // failed or was cancelled, when there is nothing to append to.
        open_path(pdfs.takeFirst());
        if (!pdfs.isEmpty() && controller().has_document())
            emit merge_wanted(pdfs);
        return;
    }
    QMessageBox box(QMessageBox::Question, brand::APP_NAME, "Bırakılan PDF ne yapılsın?", QMessageBox::NoButton,
                    parent());
    QPushButton* append = box.addButton("Sona ekle", QMessageBox::AcceptRole);
    QPushButton* open_new = box.addButton("Yeni belge olarak aç", QMessageBox::ActionRole);
    box.addButton("Vazgeç", QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == append) {
        emit merge_wanted(pdfs);
    } else if (box.clickedButton() == open_new) {
        // Passing true gives each file a tab of its own instead of reusing the current one, unless
        // it is already open in a tab.
        for (const QString& pdf : pdfs)
            open_path(pdf, true);
    }
}

}  // namespace velumo::app
