/*
 * Converts between the linked outline tree of a PDF and a flat list in reading order, where each
 * entry's level alone carries the nesting. Reading first measures the depth on the raw objects,
 * then lets MuPDF load the tree and flattens it. Writing checks the whole list, removes the old
 * outline, builds a new tree of indirect objects and attaches it to the catalog last. Pages count
 * from 1 in the list and from 0 in MuPDF, with -1 for an entry without a target.
 */
#include "outline.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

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
    // An explicit stack on the heap takes the place of recursion, so the depth of the file cannot
    // exhaust the call stack.
    std::vector<std::pair<pdf_obj*, int>> pending;  // an entry and its level
    std::unordered_set<int> seen;
    pdf_obj* first = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Outlines/First");
    });
    if (first)
        pending.emplace_back(first, 1);
    while (!pending.empty()) {
        auto [entry, level] = pending.back();
        pending.pop_back();
        // First-level entries have level 1, so 100 nested levels pass and the 101st ends the walk.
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
        // Direct objects have number 0 and are not recorded: a cycle has to pass through an
        // indirect reference, and that object's number stops it.
        if (links.num > 0 && !seen.insert(links.num).second)
            continue;
        // A sibling stays on the same level and only a child goes one deeper, so a long flat
        // outline never counts as deep.
        if (links.next)
            pending.emplace_back(links.next, level);
        if (links.down)
            pending.emplace_back(links.down, level + 1);
    }
    return false;
}

// Appends each node before its children, which gives reading order. Siblings are handled by the
// loop and only children by recursion, so the call depth equals the outline's depth, which
// read_outline() has limited beforehand.
void flatten(const mu::Document& doc, fz_outline* node, int level, std::vector<OutlineEntry>& out) {
    fz_document* d = doc.fz();
    for (; node; node = node->next) {
        int page = -1;
        // A negative page marks an entry that leads to no page of this document; it stays in the
        // list with -1.
        if (node->page.page >= 0) {
            fz_location loc = node->page;
            int index = mu::call([&](fz_context* ctx) noexcept { return fz_page_number_from_location(ctx, d, loc); });
            page = index >= 0 ? index + 1 : -1;
        }
        out.push_back({level, node->title ? node->title : "", page});
        flatten(doc, node->down, level + 1, out);
    }
}

// The outline tree implied by the levels: the parent of each entry (-1 for the root).
std::vector<int> parents_of(const std::vector<OutlineEntry>& entries) {
    // Levels 1, 2, 2, 1 give the parents -1, 0, 0, -1.
    std::vector<int> parents(entries.size(), -1);
    std::vector<int> open;  // open[k] is the latest entry at depth k + 1
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int level = std::max(1, entries[i].level);
        // The open entries reach down to depth open.size(), so one level more is the deepest that
        // still has a parent. Levels 1, 3 fail: one entry is open, and 3 is more than 2.
        if (level > static_cast<int>(open.size()) + 1)
            throw Failure("Yer imleri yazılamadı: \"" + entries[i].title +
                          "\" üstündeki yer iminden birden fazla düzey derinde.");
        // Closes the entries at this depth and below; what remains are the ancestors, the nearest
        // one last.
        open.resize(static_cast<std::size_t>(level - 1));
        parents[i] = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(i));
    }
    return parents;
}

}  // namespace

std::vector<OutlineEntry> read_outline(const mu::Document& doc) {
    // Has to come before fz_load_outline(), whose own recursion is what the limit guards.
    if (outline_too_deep(doc.pdf()))
        throw Failure("Yer imleri okunamadı: " + std::to_string(kMaxOutlineDepth) +
                      " düzeyden derin iç içe geçmişler.");
    fz_document* d = doc.fz();
    auto outline = mu::OutlineHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_outline(ctx, d); }));
    std::vector<OutlineEntry> entries;
    flatten(doc, outline.get(), 1, entries);
    return entries;
}

void write_outline(mu::Document& doc, const std::vector<OutlineEntry>& entries) {
    pdf_document* d = doc.pdf();
    const int page_count = doc.page_count();
    // This check and parents_of() both run before the document is touched, so a rejected list
    // leaves the old outline in place.
    for (const auto& e : entries)
        if (e.page != -1 && (e.page < 1 || e.page > page_count))
            throw Failure("Yer imi geçersiz bir sayfayı gösteriyor: " + std::to_string(e.page));
    const std::vector<int> parents = parents_of(entries);
    const int n = static_cast<int>(entries.size());

    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_del(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)), PDF_NAME(Outlines));
    });
    if (n == 0)
        return;

    auto root = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, d, 4); }));
    std::vector<mu::ObjHolder> nodes;
    // All nodes exist before any is linked, because Next points to an entry that comes later in
    // the list.
    for (int i = 0; i < n; ++i)
        nodes.push_back(mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, d, 8); })));
    auto node = [&](int i) { return i < 0 ? root.get() : nodes[static_cast<std::size_t>(i)].get(); };

    // Children in order and descendant counts, per parent (index -1 is the root, stored last).
    std::vector<std::vector<int>> children(static_cast<std::size_t>(n) + 1);
    std::vector<int> descendants(static_cast<std::size_t>(n) + 1, 0);
    auto slot = [&](int parent) { return static_cast<std::size_t>(parent < 0 ? n : parent); };
    for (int i = 0; i < n; ++i) {
        children[slot(parents[static_cast<std::size_t>(i)])].push_back(i);
        // Adds the entry to the count of every ancestor up to the root. For levels 1, 2, 3 the
        // counts become 2, 1 and 0, and 3 for the root.
        for (int p = parents[static_cast<std::size_t>(i)];; p = parents[static_cast<std::size_t>(p)]) {
            ++descendants[slot(p)];
            if (p < 0)
                break;
        }
    }

    for (int parent = -1; parent < n; ++parent) {
        const auto& kids = children[slot(parent)];
        pdf_obj* parent_obj = node(parent);
        const int count = descendants[slot(parent)];
        for (std::size_t k = 0; k < kids.size(); ++k) {
            pdf_obj* item = node(kids[k]);
            pdf_obj* prev = k > 0 ? node(kids[k - 1]) : nullptr;
            pdf_obj* next = k + 1 < kids.size() ? node(kids[k + 1]) : nullptr;
            const OutlineEntry& e = entries[static_cast<std::size_t>(kids[k])];
            const char* title = e.title.c_str();
            // An entry without a page (-1) gives -2 here and so gets no Dest.
            const int page_index = e.page - 1;
            mu::call([&](fz_context* ctx) noexcept {
                pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), title);
                pdf_dict_put(ctx, item, PDF_NAME(Parent), parent_obj);
                if (prev)
                    pdf_dict_put(ctx, item, PDF_NAME(Prev), prev);
                if (next)
                    pdf_dict_put(ctx, item, PDF_NAME(Next), next);
                if (page_index >= 0) {
                    // The three nulls stand for left, top and zoom and tell the viewer to keep its
                    // current values.
                    pdf_obj* dest = pdf_dict_put_array(ctx, item, PDF_NAME(Dest), 5);
                    pdf_array_push(ctx, dest, pdf_lookup_page_obj(ctx, d, page_index));
                    pdf_array_push(ctx, dest, PDF_NAME(XYZ));
                    pdf_array_push(ctx, dest, PDF_NULL);
                    pdf_array_push(ctx, dest, PDF_NULL);
                    pdf_array_push(ctx, dest, PDF_NULL);
                }
            });
        }
        // An entry without children gets none of First, Last and Count.
        if (!kids.empty()) {
            pdf_obj* first = node(kids.front());
            pdf_obj* last = node(kids.back());
            mu::call([&](fz_context* ctx) noexcept {
                if (parent < 0)
                    pdf_dict_put(ctx, parent_obj, PDF_NAME(Type), PDF_NAME(Outlines));
                pdf_dict_put(ctx, parent_obj, PDF_NAME(First), first);
                pdf_dict_put(ctx, parent_obj, PDF_NAME(Last), last);
                // A positive Count marks the entry as open, so it has to cover all descendants,
                // not just the direct children. The outline is therefore written fully expanded.
                pdf_dict_put_int(ctx, parent_obj, PDF_NAME(Count), count);
            });
        }
    }
    pdf_obj* outlines = root.get();
    // Attached only now, so the catalog never refers to a half-linked tree.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)), PDF_NAME(Outlines), outlines);
    });
}

}  // namespace velumo::engine
