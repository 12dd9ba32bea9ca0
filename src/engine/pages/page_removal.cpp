/*
 * Decides what may still be reached once pages are deleted, working on object numbers.
 * removed_pages has to run first, while page indexes still find the old pages, and records the
 * pages and annotations that go. Once the page tree is rebuilt, tidy_after_removal carries entries
 * from a copy of the old catalog into the new one, using leads_to to leave out what still reaches
 * a recorded number. The structure tree is pruned before that test, and the kept pages lose such
 * links last.
 */
#include "page_removal.h"

#include <cstring>
#include <vector>

#include "mupdf/guard.h"
#include "page_objects.h"
#include "structure_tree.h"

namespace velumo::engine {

namespace {

pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

void put(pdf_obj* dict, pdf_obj* key, pdf_obj* value) {
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put(ctx, dict, key, value); });
}

struct Entry {
    pdf_obj* key;
    pdf_obj* value;
};

// The pointers are borrowed, so they hold only while the dictionary keeps its entries. Null gives
// an empty list.
std::vector<Entry> entries_of(pdf_obj* dict) {
    std::vector<Entry> entries;
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dict); });
    for (int i = 0; i < count; ++i)
        entries.push_back(mu::call([&](fz_context* ctx) noexcept {
            return Entry{pdf_dict_get_key(ctx, dict, i), pdf_dict_get_val(ctx, dict, i)};
        }));
    return entries;
}

bool is_mark_info(pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return std::strcmp(pdf_to_name(ctx, key), "MarkInfo") == 0; });
}

// The name trees (attachments, scripts...) come back one by one; the named destinations are
// MuPDF's, already cut down to the kept pages.
void restore_name_trees(pdf_obj* root, pdf_obj* old_names, const std::set<int>& removed) {
    pdf_obj* names = get(root, PDF_NAME(Names));
    for (const Entry& e : entries_of(old_names)) {
        // Predefined names are shared constants in MuPDF, so comparing pointers is enough. A tree
        // is taken or left whole: one attachment that leads to a removed page keeps the whole
        // attachment tree out.
        if (e.key == PDF_NAME(Dests) || (names && get(names, e.key)) || leads_to(e.value, removed))
            continue;
        if (!names)
            names =
                mu::call([&](fz_context* ctx) noexcept { return pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 4); });
        put(names, e.key, e.value);
    }
}

// What kept pages link to on removed pages: a reply to an annotation that went keeps its text,
// not the link; an article thread that ran through a removed page loses its beads on the kept
// pages (the thread itself, in the catalog, is not put back).
void unlink_kept_pages(const mu::Document& doc, const std::set<int>& removed) {
    for (const mu::ObjHolder& kept : page_objects(doc)) {
        pdf_obj* page = kept.get();
        mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int a = 0, n = pdf_array_len(ctx, annots); a < n; ++a) {
                pdf_obj* annot = pdf_array_get(ctx, annots, a);
                // A missing or direct IRT has number 0, which removed_pages never leaves in the
                // set, so such annotations are untouched.
                if (removed.count(pdf_to_num(ctx, pdf_dict_get(ctx, annot, PDF_NAME(IRT)))))
                    pdf_dict_del(ctx, annot, PDF_NAME(IRT));
            }
        });
        pdf_obj* beads = get(page, PDF_NAME(B));
        if (beads && leads_to(beads, removed))
            mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, page, PDF_NAME(B)); });
    }
}

}  // namespace

RemovedPages removed_pages(pdf_document* doc, const std::set<int>& indexes) {
    RemovedPages removed;
    std::set<int> kept;
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int p = 0; p < pages; ++p) {
        const bool goes = indexes.count(p) != 0;
        // Numbers on kept pages are gathered too: if annotation 12 is listed on a removed and a
        // kept page, it lands in both sets and is erased from the removed ones at the end.
        std::set<int>& objects = goes ? removed.objects : kept;
        pdf_obj* page = mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, doc, p); });
        pdf_obj* annots = get(page, PDF_NAME(Annots));
        struct Numbers {
            int object;
            int struct_key;  // -1: none
        };
        auto numbers = [&](pdf_obj* obj, pdf_obj* key) {
            return mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* k = pdf_dict_get(ctx, obj, key);
                return Numbers{pdf_to_num(ctx, obj), pdf_is_int(ctx, k) ? pdf_to_int(ctx, k) : -1};
            });
        };
        std::vector<Numbers> found = {numbers(page, PDF_NAME(StructParents))};
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
        for (int a = 0; a < count; ++a)
            found.push_back(numbers(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, annots, a); }),
                                    PDF_NAME(StructParent)));
        for (const Numbers& n : found) {
            objects.insert(n.object);
            if (goes && n.struct_key >= 0)
                removed.struct_keys.insert(n.struct_key);
        }
    }
    // A page or annotation listed on a kept page too stays.
    for (int num : kept)
        removed.objects.erase(num);
    // Annotations written directly in the array have no object number and come in as 0; left in,
    // it would match references that are missing or direct.
    removed.objects.erase(0);
    return removed;
}

// Uses its own stack instead of recursion, so long chains of references can't exhaust the call
// stack. With 12 in the set, [12 0 R /Fit] is opened, /Fit is popped first and has no children,
// then 12 is found.
bool leads_to(pdf_obj* obj, const std::set<int>& objects) {
    std::vector<pdf_obj*> todo = {obj};
    std::set<int> visited;
    while (!todo.empty()) {
        pdf_obj* o = todo.back();
        todo.pop_back();
        struct Step {
            int found;
            int follow;
            pdf_obj* value;
            int length;
        };
        const Step s = mu::call([&](fz_context* ctx) noexcept {
            Step step{0, 1, o, 0};
            if (pdf_is_indirect(ctx, o)) {
                const int num = pdf_to_num(ctx, o);
                // Tested before the page check below, which would otherwise stop at a removed page
                // as if it were a kept one.
                if (objects.count(num))
                    return Step{1, 0, o, 0};
                step.value = pdf_resolve_indirect(ctx, o);
                // Kept pages are where the document goes on, not part of what is looked at.
                step.follow = pdf_name_eq(ctx, pdf_dict_get(ctx, step.value, PDF_NAME(Type)), PDF_NAME(Page)) ? 0 : 1;
            }
            step.length = pdf_is_dict(ctx, step.value) ? pdf_dict_len(ctx, step.value) : pdf_array_len(ctx, step.value);
            return step;
        });
        if (s.found)
            return true;
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, o); });
        // An indirect object is opened once, which ends loops such as Parent and Kids. Direct
        // objects have number 0 and need no mark, since a loop has to pass through a reference.
        if (!s.follow || (num != 0 && !visited.insert(num).second))
            continue;
        for (int i = 0; i < s.length; ++i)
            todo.push_back(mu::call([&](fz_context* ctx) noexcept {
                return pdf_is_dict(ctx, s.value) ? pdf_dict_get_val(ctx, s.value, i) : pdf_array_get(ctx, s.value, i);
            }));
    }
    return false;
}

void tidy_after_removal(const mu::Document& doc, pdf_obj* old_catalog, const RemovedPages& removed) {
    pdf_document* d = doc.pdf();
    pdf_obj* root =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)); });
    for (const Entry& e : entries_of(old_catalog)) {
        // Names is tested first because the rebuilt catalog may already have it with the
        // destinations, and the check for entries already present would then skip the other name
        // trees.
        if (e.key == PDF_NAME(Names))
            restore_name_trees(root, e.value, removed.objects);
        else if (e.key == PDF_NAME(StructTreeRoot) || is_mark_info(e.key) || get(root, e.key))
            continue;
        else if (!leads_to(e.value, removed.objects))
            put(root, e.key, e.value);
    }
    // Tagging comes back with what is left of the structure tree, or not at all.
    pdf_obj* structure = get(old_catalog, PDF_NAME(StructTreeRoot));
    // The order matters: an unpruned tree can still point at removed pages, and leads_to would
    // then reject it. A tree that can't be pruned, or still reaches a removed object afterwards,
    // stays out.
    if (structure && prune_structure(structure, removed) && !leads_to(structure, removed.objects)) {
        put(root, PDF_NAME(StructTreeRoot), structure);
        // MarkInfo goes back only together with the tree, so the document doesn't claim tagging it
        // no longer has.
        mu::call([&](fz_context* ctx) noexcept {
            if (pdf_obj* marked = pdf_dict_gets(ctx, old_catalog, "MarkInfo"))
                pdf_dict_puts(ctx, root, "MarkInfo", marked);
        });
    }
    unlink_kept_pages(doc, removed.objects);
}

}  // namespace velumo::engine
