#include "document_checks.h"

#include "mupdf/error.h"
#include "mupdf/guard.h"

namespace velumo::engine {

bool settle_page_count(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    const int claimed = doc.page_count();
    if (claimed <= 0)
        return false;
    try {
        mu::call([&](fz_context* ctx) noexcept { pdf_lookup_page_obj(ctx, d, 0); });
    } catch (const mu::Error&) {
        return false;
    }
    return doc.page_count() != claimed;
}

bool was_repaired(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_was_repaired(ctx, d); }) != 0;
}

}  // namespace velumo::engine
