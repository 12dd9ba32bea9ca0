/*
 * Prunes a structure tree in place, from the leaves up. keep_kids, keep_kid and keep_element call
 * each other down the tree, each answering whether its part stays, and the holder of a kid removes
 * it when the answer is no. That walk also collects the numbers of dropped elements, which the
 * parent tree and ID tree passes need, so it has to run before them.
 */
#include "structure_tree.h"

#include <cstring>

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// Elements directly under the root are at depth 1, so 256 nested elements pass and the 257th makes
// the pruning fail.
constexpr int kDeepest = 256;

pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

int number_of(pdf_obj* obj) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, obj); });
}

int length_of(pdf_obj* array) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
}

pdf_obj* item(pdf_obj* array, int i) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, array, i); });
}

// Later items move down by one, so the loops that remove items go through the array from its end.
void remove_item(pdf_obj* array, int i) {
    mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, array, i); });
}

struct Pruning {
    const RemovedPages& removed;
    std::set<int> dropped;  // elements taken out of the tree
    std::set<int> seen;
    bool failed = false;

    bool gone(pdf_obj* ref) const { return ref && removed.objects.count(number_of(ref)) != 0; }

    // False for an indirect object met before: a tree that loops.
    bool first_visit(pdf_obj* obj) {
        const int num = number_of(obj);
        return num == 0 || seen.insert(num).second;
    }

    // Prunes an element's kids; true when the element stays.
    bool keep_element(pdf_obj* element, bool page_gone, int depth) {
        // Answering true keeps the caller from removing anything because of a failed visit. A
        // second reference to one element counts as a loop, even when it comes from another
        // parent.
        if (depth > kDeepest || !first_visit(element)) {
            failed = true;
            return true;
        }
        // An element's own page overrides the inherited one for its kids. The link to a removed
        // page goes even if the element stays for kids on kept pages, as leads_to would otherwise
        // reject the whole tree.
        if (pdf_obj* page = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, element, "Pg"); })) {
            page_gone = gone(page);
            if (page_gone)
                mu::call([&](fz_context* ctx) noexcept { pdf_dict_dels(ctx, element, "Pg"); });
        }
        pdf_obj* kids = get(element, PDF_NAME(K));
        // Without kids the page alone decides; with kids, one that stays is enough, even if the
        // element's own page went.
        const bool stays = kids ? keep_kids(element, kids, page_gone, depth) : !page_gone;
        if (!stays && number_of(element) != 0)
            dropped.insert(number_of(element));
        return stays;
    }

    // True when any kid stays.
    bool keep_kids(pdf_obj* element, pdf_obj* kids, bool page_gone, int depth) {
        if (mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, kids); })) {
            for (int i = length_of(kids) - 1; i >= 0; --i)
                if (!keep_kid(item(kids, i), page_gone, depth))
                    remove_item(kids, i);
            return length_of(kids) > 0;
        }
        if (keep_kid(kids, page_gone, depth))
            return true;
        mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, element, PDF_NAME(K)); });
        return false;
    }

    // A kid is marked content (a number, or a marked-content reference), a reference to an
    // annotation or another object, or an element.
    bool keep_kid(pdf_obj* kid, bool page_gone, int depth) {
        struct Kid {
            int is_number;
            int is_dict;
            int is_content_reference;  // marked content on a page
            int is_object_reference;   // an annotation or another object
            pdf_obj* page;
            pdf_obj* object;
        };
        const Kid k = mu::call([&](fz_context* ctx) noexcept {
            const char* type = pdf_dict_get_name(ctx, kid, PDF_NAME(Type));
            return Kid{pdf_is_int(ctx, kid),           pdf_is_dict(ctx, kid),         std::strcmp(type, "MCR") == 0,
                       std::strcmp(type, "OBJR") == 0, pdf_dict_gets(ctx, kid, "Pg"), pdf_dict_gets(ctx, kid, "Obj")};
        });
        if (k.is_number)
            return !page_gone;
        if (!k.is_dict)
            return true;
        // A reference's own page wins: under an element on a removed page, marked content whose Pg
        // is a kept page stays, while a bare number goes.
        const bool on_gone_page = k.page ? gone(k.page) : page_gone;
        if (k.is_content_reference)
            return !on_gone_page;
        if (k.is_object_reference)
            return !on_gone_page && !gone(k.object);
        return keep_element(kid, page_gone, depth + 1);
    }

    // Parent tree (a number tree): the entries of removed pages and annotations go; elsewhere a
    // dropped element is replaced by null, as positions in the arrays are marked-content ids.
    void prune_parent_tree(pdf_obj* node, int depth) {
        if (!node || depth > kDeepest || !first_visit(node))
            return;
        if (pdf_obj* nums = get(node, PDF_NAME(Nums))) {
            for (int i = length_of(nums) - 2; i >= 0; i -= 2) {
                pdf_obj* value = item(nums, i + 1);
                const int key = mu::call([&](fz_context* ctx) noexcept { return pdf_to_int(ctx, item(nums, i)); });
                // An annotation's value is a single element, so the pair goes if that was dropped;
                // a page's value is an array, looked at item by item below.
                if (removed.struct_keys.count(key) || dropped.count(number_of(value))) {
                    // The value goes before its key: removing a key at index 4 first would move
                    // its value from 5 to 4.
                    remove_item(nums, i + 1);
                    remove_item(nums, i);
                    continue;
                }
                // With B dropped, [A B C] becomes [A null C], so id 2 still finds C. A value that
                // isn't an array has length 0 and is passed over.
                for (int j = 0; j < length_of(value); ++j)
                    if (dropped.count(number_of(item(value, j))))
                        mu::call([&](fz_context* ctx) noexcept { pdf_array_put(ctx, value, j, PDF_NULL); });
            }
        }
        pdf_obj* kids = get(node, PDF_NAME(Kids));
        for (int i = 0; i < length_of(kids); ++i)
            prune_parent_tree(item(kids, i), depth + 1);
    }

    // ID tree (a name tree): the entries of dropped elements go.
    void prune_id_tree(pdf_obj* node, int depth) {
        if (!node || depth > kDeepest || !first_visit(node))
            return;
        if (pdf_obj* names = get(node, PDF_NAME(Names))) {
            for (int i = length_of(names) - 2; i >= 0; i -= 2) {
                if (dropped.count(number_of(item(names, i + 1)))) {
                    remove_item(names, i + 1);
                    remove_item(names, i);
                }
            }
        }
        pdf_obj* kids = get(node, PDF_NAME(Kids));
        for (int i = 0; i < length_of(kids); ++i)
            prune_id_tree(item(kids, i), depth + 1);
    }
};

}  // namespace

bool prune_structure(pdf_obj* tree, const RemovedPages& removed) {
    Pruning pruning{removed, {}, {}};
    // The root is taken as having no page and stays even when no kid is left, so the result is not
    // used.
    if (pdf_obj* kids = get(tree, PDF_NAME(K)))
        pruning.keep_kids(tree, kids, false, 0);
    // Starts afresh, so that objects met as elements don't count as visited nodes. In the two
    // lookup trees a repeated node is just skipped and doesn't fail the pruning.
    pruning.seen.clear();
    pruning.prune_parent_tree(get(tree, PDF_NAME(ParentTree)), 0);
    pruning.prune_id_tree(mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, tree, "IDTree"); }), 0);
    return !pruning.failed;
}

}  // namespace velumo::engine
