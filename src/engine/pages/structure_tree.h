#pragma once
// The document's structure tree (tagging) without what belonged to pages taken out.

#include "mupdf/document.h"
#include "page_removal.h"

namespace velumo::engine {

// Takes out of the structure tree whose root is `tree` the marked content of the removed pages,
// the references to their annotations, the elements left empty by that (and their page links),
// and the entries of the parent tree and the ID tree that led to them. Returns false, having
// changed part of the tree, when the tree loops or is nested too deeply to be pruned: it must not
// be kept then. Throws mu::Error.
bool prune_structure(pdf_obj* tree, const RemovedPages& removed);

}  // namespace velumo::engine
