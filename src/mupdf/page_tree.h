#pragma once
// The page tree as MuPDF reads it. MuPDF sizes its page map by the /Count of the tree's root (a
// file claiming 2,147,483,647 pages makes it allocate and clear tens of gigabytes), reads the
// tree recursively, and where the tree is malformed looks pages up by each node's /Count. So a
// document's tree is checked and mended once, without recursion, before MuPDF reads a page.

#include <unordered_set>

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// No real document comes near these; a file beyond them is refused.
inline constexpr int kMaxPageTreeDepth = 1000;
inline constexpr int kMaxPages = 1'000'000;

// Mends the document's page tree in memory so that it reads as what it holds: every /Count is
// the number of pages below its node; a kid whose object is lost (missing from the file, null, or
// one of the `unreadable` objects made null before), or that is an object or cross-reference
// stream, becomes a blank page, as MuPDF shows it; other kids that are no dictionary or lead back
// to an ancestor are dropped; a kid without /Type gets the type it is used as; a root that is a page
// itself is put under a new root node. A page listed twice counts twice, as MuPDF shows it twice.
// Returns true when anything was mended. Throws mu::Error (FZ_ERROR_LIMIT) for a tree nested
// deeper than kMaxPageTreeDepth or holding more than kMaxPages pages, and for MuPDF's own errors.
bool mend_page_tree(pdf_document* doc, const std::unordered_set<int>& unreadable);

}  // namespace velumo::mu
