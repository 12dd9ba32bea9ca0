#include "outline_edit.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/errors.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

void put(pdf_obj* dict, pdf_obj* key, pdf_obj* value) {
    mu::call([&](fz_context* ctx) noexcept {
        if (value)
            pdf_dict_put(ctx, dict, key, value);
        else
            pdf_dict_del(ctx, dict, key);
    });
}

int count_of(pdf_obj* node) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_int(ctx, node, PDF_NAME(Count)); });
}

// MuPDF's outline iterator mends wrong /Parent, /Prev and /Last links and refuses an outline that
// loops, so what follows may trust the links.
mu::OutlineIteratorHolder outline_iterator(mu::Document& doc) {
    fz_document* d = doc.fz();
    return mu::OutlineIteratorHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_outline_iterator(ctx, d); }));
}

// The entry at `index` in document order (depth first), as read_outline counts.
pdf_obj* entry_at(pdf_obj* outlines, int index) {
    std::vector<pdf_obj*> todo;
    if (pdf_obj* first = get(outlines, PDF_NAME(First)))
        todo.push_back(first);
    std::set<int> seen;
    for (int position = 0; !todo.empty(); ++position) {
        pdf_obj* node = todo.back();
        todo.pop_back();
        if (!seen.insert(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, node); })).second)
            break;
        if (position == index)
            return node;
        if (pdf_obj* next = get(node, PDF_NAME(Next)))
            todo.push_back(next);
        if (pdf_obj* first = get(node, PDF_NAME(First)))
            todo.push_back(first);
    }
    return nullptr;
}

std::vector<pdf_obj*> children_of(pdf_obj* node) {
    std::vector<pdf_obj*> children;
    std::set<int> seen;
    for (pdf_obj* c = get(node, PDF_NAME(First)); c; c = get(c, PDF_NAME(Next))) {
        if (!seen.insert(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, c); })).second)
            break;
        children.push_back(c);
    }
    return children;
}

// /Count after the children changed: the entries shown below an open node, as a negative number
// for a closed one; none for a node without children. The outline's root is always open.
void recount(pdf_obj* node, bool open) {
    int shown = 0;
    for (pdf_obj* child : children_of(node))
        shown += 1 + std::max(0, count_of(child));
    mu::call([&](fz_context* ctx) noexcept {
        if (shown == 0)
            pdf_dict_del(ctx, node, PDF_NAME(Count));
        else
            pdf_dict_put_int(ctx, node, PDF_NAME(Count), open ? shown : -shown);
    });
}

}  // namespace

void add_outline_entry(mu::Document& doc, const std::string& title, int page_number) {
    if (page_number < 1 || page_number > doc.page_count())
        throw Failure("Yer imi geçersiz bir sayfayı gösteriyor: " + std::to_string(page_number));
    mu::OutlineIteratorHolder iterator = outline_iterator(doc);
    fz_outline_iterator* it = iterator.get();
    // To the place after the last top-level entry (an empty outline has only that place).
    while (mu::call([&](fz_context* ctx) noexcept { return fz_outline_iterator_next(ctx, it); }) == 0) {
    }
    std::string text = title;
    std::string uri = "#page=" + std::to_string(page_number);
    fz_outline_item item{text.data(), uri.data(), 0};
    mu::call([&](fz_context* ctx) noexcept { fz_outline_iterator_insert(ctx, it, &item); });
}

void remove_outline_entry(mu::Document& doc, int index) {
    outline_iterator(doc);
    pdf_document* d = doc.pdf();
    pdf_obj* outlines =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Outlines"); });
    pdf_obj* node = index >= 0 && outlines ? entry_at(outlines, index) : nullptr;
    if (!node)
        throw Failure("Yer imi bulunamadı.");
    pdf_obj* parent = get(node, PDF_NAME(Parent));
    pdf_obj* prev = get(node, PDF_NAME(Prev));
    pdf_obj* next = get(node, PDF_NAME(Next));
    const std::vector<pdf_obj*> children = children_of(node);
    // The node goes; its children are spliced in where its level goes on.
    pdf_obj* new_parent = prev ? prev : parent;
    for (pdf_obj* child : children)
        put(child, PDF_NAME(Parent), new_parent);
    if (prev) {
        // An entry that had no children shows the moved ones as the removed entry did.
        const bool open = get(prev, PDF_NAME(First)) ? count_of(prev) > 0 : count_of(node) > 0;
        if (!children.empty()) {
            pdf_obj* last = get(prev, PDF_NAME(Last));
            put(children.front(), PDF_NAME(Prev), last);
            put(last ? last : prev, last ? PDF_NAME(Next) : PDF_NAME(First), children.front());
            put(prev, PDF_NAME(Last), children.back());
        }
        put(prev, PDF_NAME(Next), next);
        if (next)
            put(next, PDF_NAME(Prev), prev);
        else
            put(parent, PDF_NAME(Last), prev);
        if (!children.empty())
            recount(prev, open);
    } else {
        pdf_obj* first = children.empty() ? next : children.front();
        pdf_obj* last_of_run = children.empty() ? nullptr : children.back();
        if (last_of_run)
            put(last_of_run, PDF_NAME(Next), next);
        if (first)
            put(first, PDF_NAME(Prev), nullptr);
        if (next)
            put(next, PDF_NAME(Prev), last_of_run);
        put(parent, PDF_NAME(First), first);
        if (!next)
            put(parent, PDF_NAME(Last), last_of_run);
    }
    // The counts change from the removed entry's parent up to the root.
    for (pdf_obj* up = parent; up; up = get(up, PDF_NAME(Parent)))
        recount(up, up == outlines || count_of(up) > 0);
}

}  // namespace velumo::engine
