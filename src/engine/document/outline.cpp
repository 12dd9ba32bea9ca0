#include "outline.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// Deeper outlines are not read: MuPDF reads the outline recursively, and a file nesting its
// entries tens of thousands of levels deep overflows the stack (no real outline comes near).
constexpr int kMaxOutlineDepth = 100;

// Whether the outline's entries nest deeper than kMaxOutlineDepth, found by walking the PDF
// objects without recursion; an entry met twice (a cycle) is not followed again.
bool outline_too_deep(pdf_document* d) {
    std::vector<std::pair<pdf_obj*, int>> pending;  // an entry and its level
    std::unordered_set<int> seen;
    pdf_obj* first = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Outlines/First"); });
    if (first)
        pending.emplace_back(first, 1);
    while (!pending.empty()) {
        pdf_obj* entry = pending.back().first;
        const int level = pending.back().second;
        pending.pop_back();
        if (level > kMaxOutlineDepth)
            return true;
        struct Links {
            int num;
            pdf_obj* down;
            pdf_obj* next;
        };
        const Links links = mu::call([&](fz_context* ctx) noexcept {
            return Links{pdf_to_num(ctx, entry), pdf_dict_get(ctx, entry, PDF_NAME(First)),
                         pdf_dict_get(ctx, entry, PDF_NAME(Next))};
        });
        if (links.num > 0 && !seen.insert(links.num).second)
            continue;
        if (links.next)
            pending.emplace_back(links.next, level);
        if (links.down)
            pending.emplace_back(links.down, level + 1);
    }
    return false;
}

void flatten_links(fz_outline* node, int level, std::vector<OutlineLink>& out) {
    for (; node; node = node->next) {
        out.push_back({level, node->title ? node->title : "", node->uri ? node->uri : "", node->is_open != 0});
        flatten_links(node->down, level + 1, out);
    }
}

// The outline as MuPDF reads it, once it is known not to be nested too deep.
mu::OutlineHolder load_outline(const mu::Document& doc) {
    if (outline_too_deep(doc.pdf()))
        throw Failure("Yer imleri okunamadı: " + std::to_string(kMaxOutlineDepth) +
                      " düzeyden derin iç içe geçmişler.");
    fz_document* d = doc.fz();
    return mu::OutlineHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_outline(ctx, d); }));
}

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
    auto outline = load_outline(doc);
    std::vector<OutlineEntry> entries;
    flatten(doc, outline.get(), 1, entries);
    return entries;
}

std::vector<OutlineLink> read_outline_links(const mu::Document& doc) {
    auto outline = load_outline(doc);
    std::vector<OutlineLink> links;
    flatten_links(outline.get(), 1, links);
    return links;
}

}  // namespace velumo::engine
