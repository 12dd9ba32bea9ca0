/*
 * Writes the document out as PNG, text or Word and prints it. Each command checks for a document
 * first, then any owner restriction, then asks for the target, so a refused export never gets as
 * far as a file dialog. Whole-document exports go through run_job, while a single PNG and printing
 * run directly under a wait cursor.
 */
#include "export_commands.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "commands/protection_commands.h"
#include "common/file_names.h"
#include "common/wait_cursor.h"
#include "controller/background_jobs.h"
#include "controller/operations/export_operations.h"
#include "controller/operations/protection_operations.h"
#include "core/errors.h"

namespace velumo::app {

namespace {
const char* const kPrintingRestricted =
    "Belge sahibinin izinleri yazdırmayı kısıtlıyor. Yazdırmak için sahip parolasını girin.";
const char* const kCopyingRestricted =
    "Belge sahibinin izinleri metin kopyalamayı kısıtlıyor. Metni almak için sahip parolasını girin.";
}  // namespace

// The password is asked for only when the document's rights do not already allow copying. Callers
// test require_doc first, since the rights are read from the open document.
bool ExportCommands::may_copy() {
    return owner_rights(controller()).copy || protection_.unlock_owner(kCopyingRestricted);
}

void ExportCommands::run_job(const QString& label, BackgroundJobs::Job job) {
    const auto outcome = controller().jobs().run(label, std::move(job));
    // Throwing skips the caller's success message, so the status bar never claims a file that was
    // not written.
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
}

void ExportCommands::export_png() {
    if (!require_doc())
        return;
    const int page = controller().view().page_index;
    // The page index counts from 0 and the proposed name from 1: index 0 gives sayfa-1.png.
    const QString path = QFileDialog::getSaveFileName(
        parent(), "PNG", beside_document(QString("sayfa-%1.png").arg(page + 1)), "PNG (*.png)");
    if (path.isEmpty())
        return;
    {
        // The inner scope ends the wait cursor before the status message is shown.
        WaitCursor waiting;
        write_page_png(controller(), page, with_extension(path, ".png"));
    }
    status("PNG kaydedildi", 3000);
}

void ExportCommands::export_png_all() {
    if (!require_doc())
        return;
    const QString folder = QFileDialog::getExistingDirectory(parent(), "PNG klasörü", document_folder());
    if (folder.isEmpty())
        return;
    run_job("Sayfalar PNG olarak kaydediliyor…", png_pages_job(controller(), folder));
    status("Sayfalar PNG olarak kaydedildi", 3000);
}

void ExportCommands::export_text() {
    if (!require_doc() || !may_copy())
        return;
    const QString path = QFileDialog::getSaveFileName(parent(), "Metin", beside_document("belge.txt"), "Metin (*.txt)");
    if (path.isEmpty())
        return;
    run_job("Metin kaydediliyor…", text_job(controller(), with_some_extension(path, ".txt")));
    status("Metin kaydedildi", 3000);
}

void ExportCommands::export_docx() {
    if (!require_doc() || !may_copy())
        return;
    const QString path = QFileDialog::getSaveFileName(parent(), "Word", beside_document("belge.docx"), "Word (*.docx)");
    if (path.isEmpty())
        return;
    // This barrier gives the failure its own lead text, and its result decides whether success is
    // reported.
    const bool written = barrier(
        parent(), [&] { run_job("Word dosyası yazılıyor…", docx_job(controller(), with_extension(path, ".docx"))); },
        "Word dosyası yazılamadı.");
    if (written)
        status("Word dosyası paragraflar ve resimlerle kaydedildi", 4000);
}

void ExportCommands::print_doc() {
    if (!require_doc())
        return;
    if (!owner_rights(controller()).print && !protection_.unlock_owner(kPrintingRestricted))
        return;
    // Declared before the dialog, which keeps a pointer to it and puts the user's choices into it;
    // print_current then prints with those settings.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(controller().file_name());
    QPrintDialog dialog(&printer, parent());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    // Limits the page range the user can enter to the document's pages, counted from 1.
    dialog.setMinMax(1, controller().page_count());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool printed = barrier(
        parent(),
        [&] {
            WaitCursor waiting;
            print_current(controller(), printer);
        },
        "Yazdırılamadı.");
    if (printed)
        status("Yazdırıldı", 4000);
}

}  // namespace velumo::app
