#pragma once
// What the window checks of a file it has just opened, before it shows any page.

#include "mupdf/document.h"

namespace velumo::engine {

// True when opening had to mend the page tree (mu::Document::page_tree_mended): a tree whose
// /Count claims more pages than it holds is corrected in memory before any page is read (a
// 458-byte file claiming 5,000,000 pages would otherwise fail on its second page). Ask after any
// password is given.
bool settle_page_count(const mu::Document& doc);

// True when MuPDF had to rebuild the file's cross-reference table to open it.
bool was_repaired(const mu::Document& doc);

}  // namespace velumo::engine
