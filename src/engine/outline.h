#pragma once
// The document outline (bookmarks) as a flat table of contents, read and written whole.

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

// Replaces the whole outline; reading it back gives `entries`. An entry more than one level
// deeper than the one before it (or than level 1 for the first) cannot be written that way and
// fails with a Turkish Failure; so does a page number outside the document (other than -1).
void write_outline(mu::Document& doc, const std::vector<OutlineEntry>& entries);

}  // namespace velumo::engine
