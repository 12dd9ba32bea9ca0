#pragma once
// Page labels (the "i, ii, 1, 2, A-1" a reader shows instead of page numbers), kept with their
// pages: a page operation reads every page's label first and writes the labels of the new page
// sequence afterwards as the fewest ranges that give them.

#include <optional>
#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

struct PageLabel {
    char style = 'D';    // 'D' decimal, 'R'/'r' roman, 'A'/'a' letters, 0: the prefix alone
    std::string prefix;  // UTF-8
    int number = 1;      // from 1
    friend bool operator==(const PageLabel&, const PageLabel&) = default;
};

// The label of every page; nothing when the document has no page labels. A page before the
// first range is labelled with its number. Throws mu::Error.
std::optional<std::vector<PageLabel>> page_labels(pdf_document* doc);

// page_labels, or every page's number (what a reader shows without labels).
std::vector<PageLabel> labels_or_numbers(pdf_document* doc);

// Replaces the document's page labels by `labels`, one per page in order. Throws mu::Error.
void set_page_labels(pdf_document* doc, const std::vector<PageLabel>& labels);

// The label a page added after one labelled `before` gets: the next in its range.
PageLabel next_label(const PageLabel& before);

// After a page operation: page k of the document now is old page sources[k] and takes the label
// it had in `before` (page_labels read before the operation); -1 marks a new page, which takes the
// label after its predecessor's. Nothing is written when `before` is nothing. Throws mu::Error.
void relabel_pages(pdf_document* doc, const std::optional<std::vector<PageLabel>>& before,
                   const std::vector<int>& sources);

}  // namespace velumo::engine
