/*
 * Cuts a form's field tree down to the branches that end in a wanted widget. annotations_on_pages
 * gathers the object numbers of what the pages list; prune_fields hands such a set to Pruning,
 * whose keep and prune call each other down the Kids arrays, deleting entries in place and noting
 * the numbers of what stays.
 */
#include "form_tree.h"

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

constexpr int kDeepestField = 32;

struct Pruning {
    const std::set<int>& widgets;
    std::set<int> kept;
    std::set<int> seen;

    // True when the field or widget stays.
    bool keep(pdf_obj* node, int depth) {
        struct Node {
            int num;
            pdf_obj* kids;
        };
        const Node n = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            return Node{pdf_to_num(ctx, node), pdf_is_array(ctx, kids) ? kids : nullptr};
        });
        // A direct object has number 0 and cannot be recognised when met again, so only the depth
        // limit bounds those. An object listed twice stays just once, at the place visited first.
        if (depth > kDeepestField || (n.num != 0 && !seen.insert(n.num).second))
            return false;
        const bool stays = n.kids ? prune(n.kids, depth + 1) : widgets.count(n.num) != 0;
        if (stays && n.num != 0)
            kept.insert(n.num);
        return stays;
    }

    // True when anything in the array stays.
    bool prune(pdf_obj* array, int depth) {
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
        // From the end, because a deletion shifts later items: removing index 1 of three moves
        // index 2 there, already visited.
        for (int i = count - 1; i >= 0; --i) {
            pdf_obj* item = mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, array, i); });
            if (!keep(item, depth))
                mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, array, i); });
        }
        return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); }) > 0;
    }
};

}  // namespace

std::set<int> annotations_on_pages(pdf_document* doc) {
    std::set<int> numbers;
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int p = 0; p < pages; ++p) {
        pdf_obj* annots = mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, p), PDF_NAME(Annots));
        });
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
        for (int a = 0; a < count; ++a)
            numbers.insert(
                mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_array_get(ctx, annots, a)); }));
    }
    // Direct annotations give 0, which would match every direct field without kids.
    numbers.erase(0);
    return numbers;
}

std::set<int> prune_fields(pdf_obj* fields, const std::set<int>& widgets) {
    Pruning pruning{widgets, {}, {}};
    pruning.prune(fields, 0);
    return pruning.kept;
}

}  // namespace velumo::engine
