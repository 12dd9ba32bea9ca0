#pragma once
// Finding what to black out: a text (Turkish-aware, as search matches it) or personal data by
// pattern, over every page; and blacking the findings out for good. Page space.

#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "personal_data.h"

namespace velumo::engine {

struct RedactQuery {
    std::vector<std::string> texts;  // UTF-8; letter case and the dotted and dotless i folded
    bool whole_words = true;         // a text hit must not start or end inside a word
    std::vector<DataPattern> patterns;
};

struct Finding {
    int page = 0;             // from 0
    std::vector<Rect> boxes;  // one per line the finding stands on
    std::string text;         // as the page has it
    std::string context;      // the finding with the words around it
};

// Called after each page with (pages done, page count); returns false to stop, which throws
// Cancelled.
using PageProgress = std::function<bool(int done, int total)>;

// Findings in page order, within a page in reading order; findings of different queries that
// overlap are kept once. A page that cannot be read has none. Reads the document only.
std::vector<Finding> find_redactable(const mu::Document& doc, const RedactQuery& query,
                                     const PageProgress& progress = {});

// Removes what lies under every box of the findings for good, as the redaction tool does (the
// characters, the image pixels and the drawings under it) and paints the boxes black. Throws
// mu::Error when MuPDF fails; run inside the session's mutate, so a failure changes nothing.
void redact_findings(mu::Document& doc, const std::vector<Finding>& findings);

}  // namespace velumo::engine
