/*
 * Turns the controller's current document into files in three shapes: the whole document, a chosen
 * set of pages, or one file a page. Each function takes the save job and plain values such as the
 * local path before it starts, so the background lambda works from its own copies and reads
 * nothing from the open tab. The lambdas end alike, serialising and then writing atomically, and a
 * failed outcome comes back to the caller as an exception. Only the whole-document save changes
 * the tab afterwards.
 */
#include "saving.h"

#include "common/file_names.h"
#include "controller/background_jobs.h"
#include "controller/document_controller.h"
#include "core/atomic_write.h"
#include "core/errors.h"
#include "mupdf/document.h"
#include "session/docstate.h"
#include "session/saving.h"

#include <cstdio>

namespace velumo::app {

namespace {

// Runs the job through the controller's BackgroundJobs and turns a failed outcome into a Failure
// with the same text. The default `finish` is an empty function, which suits the page exports:
// they have no tab state to update.
void run_or_throw(DocumentController& controller, const QString& label, BackgroundJobs::Job job,
                  const BackgroundJobs::Finish& finish = {}) {
    const auto outcome = controller.jobs().run(label, std::move(job), finish);
    if (!outcome.ok)
        throw Failure(outcome.error.toStdString());
}

}  // namespace

void write_document(DocumentController& controller, const QString& path) {
    DocState& tab = controller.current();
    engine::SaveJob job = save_job(tab.session);
    const std::string target = local_name(path);
    // Marked saved as soon as the file is written: closing the window, which waits for the save,
    // then finds nothing left to ask about. The tab is looked for: it may have been closed meanwhile.
    auto mark_saved = [&controller, &tab, path, encrypted = tab.session.saves_encrypted()](
                          const BackgroundJobs::Outcome& outcome) {
        // Only the address of `tab` is compared until an open tab matches it, so nothing is
        // written through the reference for a tab that has gone. A failed outcome ends the loop
        // before its first turn.
        for (int i = 0; outcome.ok && i < controller.doc_count(); ++i) {
            if (&controller.doc_at(i) == &tab) {
                tab.session.set_path(path.toStdString());
                tab.session.set_dirty(false);
                // The value was read when the job was taken, so the flag describes the file
                // written even if the session's setting changed while the save ran.
                tab.file_encrypted = encrypted;
            }
        }
    };
    run_or_throw(
        controller, "Kaydediliyor…",
        [job = std::move(job), target](const auto&) {
            write_file_atomically(target, engine::serialise(job));
            return QVariant();
        },
        mark_saved);
}

void write_pages(DocumentController& controller, const std::vector<int>& pages, const QString& path) {
    engine::SaveJob job = save_job(controller.session());
    const std::string target = local_name(path);
    run_or_throw(controller, "Kaydediliyor…", [job = std::move(job), pages, target](const auto&) {
        // Opened from the job's own bytes, so the pages are picked from the same snapshot that is
        // being saved.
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
        // Each page is written before the next is built, so an error midway leaves the files of
        // the earlier pages in the folder.
        for (int i = 0; i < count; ++i) {
            report(i, count);
            char name[32];
            // Names count from 1 and %03d is a minimum width: i = 0 gives "/sayfa-001.pdf", i =
            // 1233 gives "/sayfa-1234.pdf". The largest int still fits the 32 bytes.
            std::snprintf(name, sizeof name, "/sayfa-%03d.pdf", i + 1);
            write_file_atomically(dir + name, engine::serialise(engine::pages_job(job, source, {i})));
        }
        report(count, count);
        return QVariant();
    });
}

}  // namespace velumo::app
