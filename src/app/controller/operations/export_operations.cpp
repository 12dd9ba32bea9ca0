/*
 * Sends the document out as PNG, text, Word or print. The three whole-document jobs share
 * on_copy(), which takes the snapshot when the job is made and opens it when the job runs, so
 * edits made in between do not reach the export. The single-page PNG and printing are carried out
 * in the call itself, through the controller.
 */
#include "export_operations.h"

#include <QPrinter>
#include <QVariant>

#include "common/file_names.h"
#include "controller/document_controller.h"
#include "controller/saving.h"
#include "engine/export/export_docx.h"
#include "engine/export/export_png.h"
#include "engine/export/export_text.h"
#include "print/page_printing.h"
#include "session/session.h"

namespace velumo::app {

namespace {

// A job that opens the copy on the worker and hands it to `work` with the job's progress.
template <class Work>
BackgroundJobs::Job on_copy(DocumentController& controller, Work work) {
    return
        [pdf = controller.session().snapshot(), work = std::move(work)](const std::function<void(int, int)>& report) {
            const mu::Document doc = mu::Document::open_bytes(pdf);
            // Adapts the job's report, which returns nothing, to the engine's progress callback,
            // which expects a bool; the answer is true each time. The reference to `report` is
            // good only while this call of the job lasts.
            work(doc, [&report](int done, int total) {
                report(done, total);
                return true;
            });
            return QVariant();
        };
}

}  // namespace

void write_page_png(DocumentController& controller, int page, const QString& path) {
    engine::export_png(controller.session().doc(), page, local_name(path));
}

BackgroundJobs::Job png_pages_job(DocumentController& controller, const QString& folder) {
    return on_copy(controller,
                   [dir = local_name(folder)](const mu::Document& doc, const engine::ExportProgress& progress) {
                       engine::export_png_all(doc, dir, progress);
                   });
}

BackgroundJobs::Job text_job(DocumentController& controller, const QString& path) {
    // The progress argument is ignored because export_text() takes none, so this job reports no
    // steps.
    return on_copy(controller, [file = local_name(path)](const mu::Document& doc, const engine::ExportProgress&) {
        engine::export_text(doc, file);
    });
}

BackgroundJobs::Job docx_job(DocumentController& controller, const QString& path) {
    return on_copy(controller,
                   [file = local_name(path)](const mu::Document& doc, const engine::ExportProgress& progress) {
                       engine::export_docx(doc, file, progress);
                   });
}

void print_current(DocumentController& controller, QPrinter& printer) {
    const std::vector<int> pages =
        print::pages_to_print(printer, controller.page_count(), controller.view().page_index);
    // Both conditions are needed: a PDF printer without an output file name has nowhere for
    // write_pages() to write, and goes on to print_document() like a paper printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        write_pages(controller, pages, printer.outputFileName());
        return;
    }
    print::print_document(printer, controller.session().doc(), pages);
}

}  // namespace velumo::app
