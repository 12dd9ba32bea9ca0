#pragma once
// Operations on the damaged PDFs of the shared corpus, run as the window runs them: inside a
// session's mutate, where a failure must leave the document exactly as it was.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::test {

// The damaged files of the corpus that MuPDF can open, repairing them, and the hostile files of
// hostile_files.h (written into the test's scratch folder).
std::vector<std::filesystem::path> openable_damaged_files();

struct Outcome {
    bool changed = false;  // op succeeded
    int pages_before = 0;
    int pages_after = 0;  // of the saved result, reopened; pages_before when op failed
};

// Opens the file into a session and runs op through its mutate. A failing op is checked to have
// left the document byte for byte as it was and unmarked; a succeeding one has its result saved
// and reopened. `label` names the case in the checks' messages.
Outcome change_wholly_or_not(const std::filesystem::path& file, const std::function<void(mu::Document&)>& op,
                             const std::string& label);

// An operation on one page (counted from 0) that never adds or removes pages.
struct PageOp {
    const char* name;
    std::function<void(mu::Document&, int page)> run;
};
// change_wholly_or_not for each op on the first page of every openable damaged file; a change
// must keep the page count.
void expect_page_ops_wholly_or_not(const std::vector<PageOp>& ops);

}  // namespace velumo::test
