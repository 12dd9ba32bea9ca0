/*
 * Makes a document that is not in a tab yet, from a file, images, a blank page or the controller's
 * snapshot, and owns it until take() moves it out. After open(), the password is settled with
 * needs_password() and authenticate(), and check_pages() follows, since it measures the pages.
 * MuPDF's messages pile up in the current context, which other work shares, so open() empties them
 * first and collect_warnings() drains them after each stage into warnings_.
 */
#include "opened_pdf.h"

#include <QFileInfo>

#include <iostream>

#include "common/file_names.h"
#include "controller/document_controller.h"
#include "core/error_text.h"
#include "core/errors.h"
#include "engine/base/file_kinds.h"
#include "engine/document/document_checks.h"
#include "engine/document/document_info.h"
#include "engine/document/protection.h"
#include "engine/pages/new_documents.h"
#include "mupdf/context.h"
#include "mupdf/document.h"
#include "mupdf/error.h"
#include "session/session.h"

namespace velumo::app {

namespace {

// Warnings left over from earlier work are not this document's.
void forget_warnings() { mu::Context::current().take_messages(); }

}  // namespace

OpenedPdf::OpenedPdf(std::unique_ptr<mu::Document> doc) : doc_(std::move(doc)) {}
// The moves and the destructor are defaulted here because the header only forward-declares
// mu::Document, and unique_ptr needs the complete type to delete it.
OpenedPdf::OpenedPdf(OpenedPdf&& other) noexcept = default;
OpenedPdf& OpenedPdf::operator=(OpenedPdf&& other) noexcept = default;
OpenedPdf::~OpenedPdf() = default;

OpenedPdf OpenedPdf::open(const QString& path) {
    forget_warnings();
    const std::string file = local_name(path);
    std::unique_ptr<mu::Document> doc;
    try {
        doc = std::make_unique<mu::Document>(mu::Document::open_file(file));
    } catch (const mu::Error& e) {
        throw open_failure(file, e);
    }
    OpenedPdf pdf(std::move(doc));
    // Only the last extension is dropped: "report.v2.pdf" gives "report.v2".
    pdf.title_ = QFileInfo(path).completeBaseName();
    pdf.repaired_ = engine::was_repaired(*pdf.doc_);
    pdf.collect_warnings();
    return pdf;
}

OpenedPdf OpenedPdf::from_images(const QStringList& paths) {
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(local_name(path));
    return OpenedPdf(std::make_unique<mu::Document>(engine::pages_from_images(files)));
}

OpenedPdf OpenedPdf::blank() { return OpenedPdf(std::make_unique<mu::Document>(engine::new_blank_document())); }

OpenedPdf OpenedPdf::copy_of_current(DocumentController& controller) {
    OpenedPdf pdf(std::make_unique<mu::Document>(mu::Document::open_bytes(controller.session().snapshot())));
    pdf.title_ = QFileInfo(controller.file_name()).completeBaseName();
    return pdf;
}

bool OpenedPdf::needs_password() const { return doc_->needs_password(); }

bool OpenedPdf::authenticate(const QString& password) { return engine::unlock(*doc_, password.toStdString()); }

int OpenedPdf::check_pages() {
    // Only ever raises the flag, so a rebuild already noted by open() is kept when the count needs
    // no correction.
    if (engine::settle_page_count(*doc_))
        repaired_ = true;
    try {
        engine::page_geometry(*doc_);
    } catch (const mu::Error& e) {
        // Collected before the throw, so warnings() still tells what MuPDF said after a failed
        // check.
        collect_warnings();
        throw Failure("Belgenin sayfaları okunamıyor.", e.what());
    }
    collect_warnings();
    return doc_->page_count();
}

int OpenedPdf::page_count() const { return doc_->page_count(); }

mu::Document& OpenedPdf::document() { return *doc_; }

// doc_ still points at the moved-from document afterwards, so make this the last use of it; the
// title and warnings stay readable.
mu::Document OpenedPdf::take() { return std::move(*doc_); }

void OpenedPdf::collect_warnings() {
    for (const std::string& message : mu::Context::current().take_messages())
        warnings_ << QString::fromStdString(message);
}

bool is_pdf_name(const QString& path) { return engine::is_pdf_path(local_name(path)); }

bool is_image_name(const QString& path) { return engine::is_image_path(local_name(path)); }

}  // namespace velumo::app
