/*
 * Gathers PDF files that MuPDF can still open and runs edits on them inside a session, checking
 * that an edit either takes effect as a whole or leaves nothing behind. The page-operation check
 * takes the file list first, then runs each operation on each file in a session of its own, so no
 * edit sees the result of another. Mismatches are non-fatal expectations, so the remaining cases
 * still run.
 */
#include "damaged_files.h"

#include <gtest/gtest.h>

#include "engine/document/document_checks.h"
#include "hostile_files.h"
#include "mupdf/error.h"
#include "session/saving.h"
#include "session/session.h"
#include "test_paths.h"
#include "test_pdf.h"

namespace velumo::test {

std::vector<std::filesystem::path> openable_damaged_files() {
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(shared_dir() / "corpus/damaged"))
        if (entry.path().extension() == ".pdf")
            candidates.push_back(entry.path());
    // Made ones too; an outline deep enough to be refused is deep enough here.
    const auto dir = scratch_dir() / "hostile";
    std::filesystem::create_directories(dir);
    // The claimed number is part of the file name, so the two page-count files, ending in 5000000
    // and 2147483647, do not overwrite each other.
    for (const auto& file :
         {lying_page_count(), lying_page_count(2'147'483'647), deep_outline(2'000), self_referring_appearance(),
          truncated_file(), damaged_object_header(), bookmark_loop(), field_parent_loop()})
        candidates.push_back(write_hostile(dir, file));

    std::vector<std::filesystem::path> files;
    for (const auto& path : candidates) {
        // Opening is the whole test: the document is dropped at once and only its path is kept. An
        // exception other than mu::Error ends the search.
        try {
            mu::Document::open_file(path.string());
        } catch (const mu::Error&) {
            continue;  // MuPDF cannot repair it at all
        }
        files.push_back(path);
    }
    return files;
}

Outcome change_wholly_or_not(const std::filesystem::path& file, const std::function<void(mu::Document&)>& op,
                             const std::string& label) {
    const std::string name = file.filename().string() + ", " + label;
    Session session;
    session.adopt(mu::Document::open_file(file.string()), std::nullopt, "");
    engine::settle_page_count(session.doc());  // as the window opens files
    Outcome outcome;
    outcome.pages_before = outcome.pages_after = session.doc().page_count();
    if (outcome.pages_before == 0)
        return outcome;  // the window refuses to open it ("Bu PDF boş.")
    // A repaired file serialises differently once; the session restores the form its snapshot has.
    const mu::Bytes before = bytes_of(mu::Document::open_bytes(session.snapshot()));
    try {
        session.mutate(op);
    } catch (const std::exception& e) {
        EXPECT_EQ(bytes_of(session.doc()), before) << name << ": " << e.what();
        EXPECT_FALSE(session.dirty()) << name;
        return outcome;
    }
    // Counted from the saved bytes, not from the document in memory, so a page lost in saving
    // shows up too.
    outcome.changed = true;
    outcome.pages_after = mu::Document::open_bytes(saved_bytes(session)).page_count();
    return outcome;
}

void expect_page_ops_wholly_or_not(const std::vector<PageOp>& ops) {
    for (const auto& file : openable_damaged_files())
        for (const PageOp& op : ops) {
            // A failed or empty case has equal counts by construction, so the expectation below
            // only bears on operations that succeeded.
            const Outcome outcome = change_wholly_or_not(
                file, [&](mu::Document& doc) { op.run(doc, 0); }, op.name);
            EXPECT_EQ(outcome.pages_after, outcome.pages_before) << file << ", " << op.name;
        }
}

}  // namespace velumo::test
