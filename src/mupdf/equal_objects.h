#pragma once
// Merging a document's equal objects before it is written, found by hashing.
//
// MuPDF's own merging (garbage collection levels 3 and 4) compares every object with every other
// one: thousands of pages take minutes, and two equal page objects become one object listed twice
// in the page tree. Here candidates are grouped by a hash of their printed form (and, for streams,
// of their raw data), only objects with equal hashes are compared, and pages, page-tree nodes and
// annotations keep their identity.

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Points every reference to an object at the lowest-numbered object equal to it (equal as MuPDF's
// shallow comparison says; with `streams`, stream objects with equal dictionaries and equal raw
// data too). The merged copies are left unreferenced for garbage collection to drop. A document
// whose objects cannot all be read is merged only as far as they can. Never throws.
void merge_equal_objects(pdf_document* doc, bool streams) noexcept;

}  // namespace velumo::mu
