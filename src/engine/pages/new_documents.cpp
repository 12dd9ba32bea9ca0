#include "new_documents.h"

#include <algorithm>
#include <set>

#include "core/brand.h"
#include "core/errors.h"
#include "detail/new_document_steps.h"
#include "engine/base/page_ranges.h"
#include "mupdf/guard.h"
#include "page_copy.h"
#include "page_labels.h"
#include "page_rearrange.h"

namespace velumo::engine {

void _set_document_info(mu::Document& doc, const char* title) {
    fz_document* d = doc.fz();
    mu::call([&](fz_context* ctx) noexcept {
        fz_set_metadata(ctx, d, FZ_META_INFO_TITLE, title);
        fz_set_metadata(ctx, d, FZ_META_INFO_CREATOR, brand::APP_NAME);
        fz_set_metadata(ctx, d, FZ_META_INFO_PRODUCER, brand::APP_NAME);
    });
}

void _append_page(mu::Document& doc, fz_rect media, pdf_obj* resources, fz_buffer* contents) {
    pdf_document* d = doc.pdf();
    auto page = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_page(ctx, d, media, 0, resources, contents); }));
    mu::call([&](fz_context* ctx) noexcept { pdf_insert_page(ctx, d, -1, page.get()); });
}

mu::Document new_blank_document() {
    mu::Document doc = mu::Document::create();
    _append_page(doc, _kA4Portrait, nullptr, nullptr);
    _set_document_info(doc, "Adsız");
    return doc;
}

mu::Document extract_pages(const mu::Document& doc, const std::vector<int>& indexes) {
    const int count = doc.page_count();
    for (int index : indexes)
        if (index < 0 || index >= count)
            throw missing_page(std::to_string(static_cast<long long>(index) + 1));
    if (indexes.empty())
        throw Failure("Geçerli sayfa seçilmedi.");

    // A copy of the whole document, cut down to the pages: the outline entries, links and fields
    // that lead to kept pages stay and the rest goes. The copy reads the document's own bytes.
    mu::Document result = mu::Document::open_snapshot(doc.snapshot());
    const auto labels = page_labels(result.pdf());
    std::vector<int> order;
    std::set<int> seen;
    for (int index : indexes) {
        if (seen.insert(index).second) {
            order.push_back(index);
        } else {
            int at = result.page_count();
            copy_page(result, index, at);
            order.push_back(at);
        }
    }
    rearrange_pages(result, order);
    relabel_pages(result.pdf(), labels, indexes);
    // A new document: the source's information does not come along.
    pdf_document* d = result.pdf();
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, pdf_trailer(ctx, d), PDF_NAME(Info)); });
    return result;
}

}  // namespace velumo::engine
