#pragma once
// What a page taken out of a document leaves behind beyond MuPDF's page rearranging, so that
// nothing of it survives a save.

#include <set>

#include "mupdf/document.h"

namespace velumo::engine {

// The pages being taken out, gathered before the page tree changes.
struct RemovedPages {
    std::set<int> objects;      // object numbers of the pages and their annotations (none shared with a kept page)
    std::set<int> struct_keys;  // their keys in the structure tree's parent tree
};

// The pages at `indexes` (the others stay). Throws mu::Error.
RemovedPages removed_pages(pdf_document* doc, const std::set<int>& indexes);

// True when `obj`, or anything it refers to, is one of `objects`. Pages that stay are not looked
// into. Throws mu::Error.
bool leads_to(pdf_obj* obj, const std::set<int>& objects);

// After the rearranging: puts back the entries of `old_catalog` (a copy of the catalog taken
// before) that MuPDF dropped, except those that still lead to a removed page or annotation; the
// structure tree first loses what belongs to them, and the name trees other than the named
// destinations come back one by one. Replies on the kept pages to a removed annotation lose that
// link, and kept pages lose the article beads of a thread that ran through a removed page.
// Throws mu::Error.
void tidy_after_removal(const mu::Document& doc, pdf_obj* old_catalog, const RemovedPages& removed);

}  // namespace velumo::engine
