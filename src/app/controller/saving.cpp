#include "saving.h"

#include "common/file_names.h"
#include "controller/background_jobs.h"
#include "controller/document_controller.h"
#include "controller/signature_reports.h"
#include "core/atomic_write.h"
#include "core/errors.h"
#include "mupdf/document.h"
#include "session/docstate.h"
#include "session/saving.h"

#include <cstdio>
#include <memory>

namespace velumo::app {

namespace {

void run_or_throw(DocumentController& controller, const QString& label, BackgroundJobs::Job job,
                  const BackgroundJobs::Finish& finish = {}) {
    const auto outcome = controller.jobs().run(label, std::move(job), finish);
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
}

}  // namespace

void write_document(DocumentController& controller, const QString& path) {
    const TabId tab = controller.tab_id(controller.doc_index());
    engine::SaveJob job = save_job(controller.session());
    const std::string target = local_name(path);
    // A signed document's strip then tells of the file as written: still signed, or not.
    const bool signed_document = controller.signature_report().tone != SignatureReport::Tone::none;
    const std::string password = controller.session().saved_password();
    auto written_report = std::make_shared<SignatureReport>();
    // Marked saved as soon as the file is written: closing the window, which waits for the save,
    // then finds nothing left to ask about. A tab closed meanwhile is left alone.
    auto mark_saved = [&controller, tab, path, signed_document, written_report,
                       encrypted = controller.session().saves_encrypted()](const BackgroundJobs::Outcome& outcome) {
        const auto index = controller.tab_index(tab);
        if (!outcome.ok || !index)
            return;
        DocState& saved = controller.doc_at(*index);
        saved.session.set_path(path.toStdString());
        saved.session.set_dirty(false);
        saved.file_encrypted = encrypted;
        if (signed_document)
            controller.set_signature_report(tab, *written_report);
    };
    run_or_throw(
        controller, "Kaydediliyor…",
        [job = std::move(job), target, signed_document, password, written_report](const auto&) {
            const mu::Bytes bytes = engine::serialise(job);
            write_file_atomically(target, bytes);
            if (signed_document)
                *written_report = report_signatures(bytes, password);
            return QVariant();
        },
        mark_saved);
}

void write_pages(DocumentController& controller, const std::vector<int>& pages, const QString& path) {
    engine::SaveJob job = save_job(controller.session());
    const std::string target = local_name(path);
    run_or_throw(controller, "Kaydediliyor…", [job = std::move(job), pages, target](const auto&) {
        const mu::Document source = mu::Document::open_bytes(job.document);
        write_file_atomically(target, engine::serialise(engine::pages_job(job, source, pages)));
        return QVariant();
    });
}

void write_each_page(DocumentController& controller, const QString& folder) {
    engine::SaveJob job = save_job(controller.session());
    const int count = controller.page_count();
    const std::string dir = local_name(folder);
    run_or_throw(controller, "Sayfalar ayrılıyor…", [job = std::move(job), count, dir](const auto& report) {
        const mu::Document source = mu::Document::open_bytes(job.document);
        for (int i = 0; i < count; ++i) {
            report(i, count);
            char name[32];
            std::snprintf(name, sizeof name, "/sayfa-%03d.pdf", i + 1);
            write_file_atomically(dir + name, engine::serialise(engine::pages_job(job, source, {i})));
        }
        report(count, count);
        return QVariant();
    });
}

}  // namespace velumo::app
