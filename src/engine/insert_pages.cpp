/*
 * Copies the pages of one PDF, in order, into another.
 */
#include "insert_pages.h"

#include "mupdf/guard.h"

namespace velumo::engine {

void insert_document_pages(mu::Document& target, const mu::Document& source, int at) {
    pdf_document* dst = target.pdf();
    pdf_document* src = source.pdf();
    const int count = source.page_count();
    // One map serves the whole loop, so an object that several source pages share is copied once.
    auto map = mu::GraftMapHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_graft_map(ctx, dst); }));
    for (int i = 0; i < count; ++i) {
        // With at = 2, source pages 0, 1 and 2 become target pages 2, 3 and 4.
        const int to = at + i;
        mu::call([&](fz_context* ctx) noexcept { pdf_graft_mapped_page(ctx, map.get(), to, src, i); });
    }
}

}  // namespace velumo::engine
