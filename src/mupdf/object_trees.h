#pragma once
// The document's other trees as MuPDF reads them. MuPDF walks the outline, the form's field tree,
// the /Parent links of fields and annotations, the name and number trees and the structure tree
// by recursion or by following links with no limit: a bookmark that is its own child overflows
// the stack when pages are rearranged, one that is its own successor and a field that is its own
// parent make it spin for good. So these trees are mended once, without recursion, when the
// document is opened, as the page tree is (page_tree.h).

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Deeper than any real document nests a tree: the links below are cut.
inline constexpr int kMaxTreeDepth = 1000;

// Mends the trees in memory: a link that leads back to an ancestor, to a bookmark met before or
// to a node whose kids were walked before (a second way into the same subtree) is cut, as is the
// link below a node kMaxTreeDepth levels down and a /Parent (structure elements: /P) chain that
// loops or runs deeper; a kid listed twice that has no kids of its own stays. Each cut is a
// MuPDF warning, but for bookmarks nested too deeply, which the outline's reader reports.
// Throws mu::Error for MuPDF's own errors.
void mend_object_trees(pdf_document* doc);

}  // namespace velumo::mu
