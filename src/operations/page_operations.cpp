/*
 * Fills in what the caller left out, all pages or the end of the document, and passes the work to
 * the engine.
 */
#include "page_operations.h"

#include <numeric>

#include "engine/pages/insert_pages.h"
#include "engine/pages/pages.h"

namespace velumo::ops {

void rotate_pages(mu::Document& doc, const std::optional<std::vector<int>>& pages, int delta) {
    if (pages) {
        engine::rotate_pages(doc, *pages, delta);
        return;
    }
    std::vector<int> all(static_cast<std::size_t>(doc.page_count()));
    // A document of 3 pages gives {0, 1, 2}.
    std::iota(all.begin(), all.end(), 0);
    engine::rotate_pages(doc, all, delta);
}

void insert_documents(mu::Document& doc, const std::vector<InsertedDocument>& documents, std::optional<int> position) {
    int at = position.value_or(doc.page_count());
    for (const InsertedDocument& inserted : documents) {
        engine::insert_document_pages(doc, inserted.source, at, inserted.title);
        // Moving past the pages just added keeps the documents in order: 2 and 3 pages inserted at
        // 4 start at 4 and 6.
        at += inserted.source.page_count();
    }
}

}  // namespace velumo::ops
