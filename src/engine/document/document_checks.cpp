/*
 * Answers two questions about an opened document by passing them on, one to mu::Document and one
 * to MuPDF.
 */
#include "document_checks.h"

#include "mupdf/error.h"
#include "mupdf/guard.h"

namespace velumo::engine {

bool settle_page_count(const mu::Document& doc) { return doc.page_tree_mended(); }

bool was_repaired(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_was_repaired(ctx, d); }) != 0;
}

}  // namespace velumo::engine
