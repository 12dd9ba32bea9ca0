#pragma once
// The document outline (bookmarks) as a flat table of contents. Editing it: outline_edit.h.

#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

// Level from 1, title, page number from 1 (-1: no target page).
struct OutlineEntry {
    int level = 1;
    std::string title;
    int page = -1;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

// Throws Failure for an outline nested more than 100 levels deep (such a file is hostile; MuPDF
// would overflow the stack reading it), mu::Error when MuPDF cannot read it.
std::vector<OutlineEntry> read_outline(const mu::Document& doc);

// An entry with where it leads, for copying the outline into another document.
struct OutlineLink {
    int level = 1;
    std::string title;
    std::string uri;    // MuPDF's link: "#page=3&view=..." inside the document, else an address; may be empty
    bool open = false;  // its children show
};

// The outline in read_outline's order, with each entry's link. Throws as read_outline does.
std::vector<OutlineLink> read_outline_links(const mu::Document& doc);

}  // namespace velumo::engine
