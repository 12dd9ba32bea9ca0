#pragma once
// Page operations the window and velumo-cli share beyond the engine's own page calls (which take
// a document and page indexes already). Pages count from 0.

#include <optional>
#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::ops {

// The pages (every page when none are given) turned by `delta` degrees, a multiple of 90.
void rotate_pages(mu::Document& doc, const std::optional<std::vector<int>>& pages, int delta);

// A document whose pages are inserted, and the title of the outline entry they come under.
struct InsertedDocument {
    const mu::Document& source;
    std::string title;
};
// The documents' pages, one document after another, at page `position` (none: after the last page).
void insert_documents(mu::Document& doc, const std::vector<InsertedDocument>& documents, std::optional<int> position);

}  // namespace velumo::ops
