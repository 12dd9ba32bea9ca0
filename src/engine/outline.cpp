#include "outline.h"

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

void flatten(const mu::Document& doc, fz_outline* node, int level, std::vector<OutlineEntry>& out) {
    fz_document* d = doc.fz();
    for (; node; node = node->next) {
        int page = -1;
        if (node->page.page >= 0) {
            fz_location loc = node->page;
            int index = mu::call([&](fz_context* ctx) noexcept { return fz_page_number_from_location(ctx, d, loc); });
            page = index >= 0 ? index + 1 : -1;
        }
        out.push_back({level, node->title ? node->title : "", page});
        flatten(doc, node->down, level + 1, out);
    }
}

}  // namespace

std::vector<OutlineEntry> read_outline(const mu::Document& doc) {
    fz_document* d = doc.fz();
    auto outline = mu::OutlineHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_outline(ctx, d); }));
    std::vector<OutlineEntry> entries;
    flatten(doc, outline.get(), 1, entries);
    return entries;
}

}  // namespace velumo::engine
