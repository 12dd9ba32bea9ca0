/*
 * Turns a document's page label tree into one label per page and writes such a list back as a
 * tree. Reading goes from the catalog's PageLabels through a stack walk into a map sorted by first
 * page index, which a single pass over the pages then expands. Writing reverses this: a new range
 * starts wherever a label is not what next_label gives for its predecessor. Page operations
 * therefore call page_labels before they change the page order and relabel_pages afterwards, when
 * only the saved list still tells which label belonged to which old page.
 */
#include "page_labels.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_set>

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// No real number tree comes near this; a deeper one (or one that loops) is read no further.
constexpr int kDeepestNode = 32;

struct Range {
    char style = 0;
    std::string prefix;
    int start = 1;
};

Range range_of(pdf_obj* dict) {
    struct Read {
        const char* style;
        int start;
    };
    const Read r = mu::call([&](fz_context* ctx) noexcept {
        return Read{pdf_to_name(ctx, pdf_dict_get(ctx, dict, PDF_NAME(S))), pdf_dict_get_int(ctx, dict, PDF_NAME(St))};
    });
    Range range;
    // Only a name of exactly one known letter counts; a missing name reads as empty and leaves
    // style 0, so the label is its prefix alone.
    if (std::string_view("DRrAa").find(r.style[0]) != std::string_view::npos && r.style[0] && !r.style[1])
        range.style = r.style[0];
    range.prefix = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_text_string(ctx, dict, PDF_NAME(P)); });
    // A missing St reads as 0 and becomes 1, as does a negative one, so numbers start from 1.
    range.start = std::max(1, r.start);
    return range;
}

// The ranges of the number tree by the index of their first page, walked without recursion.
std::map<int, Range> ranges_of(pdf_obj* tree) {
    std::map<int, Range> ranges;
    // The stack takes the last kid first, so nodes are not met in page order; the sorted map
    // restores it.
    std::vector<std::pair<pdf_obj*, int>> todo = {{tree, 0}};
    std::unordered_set<int> seen;
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        struct Node {
            int num;
            pdf_obj* nums;
            pdf_obj* kids;
        };
        const Node n = mu::call([&](fz_context* ctx) noexcept {
            return Node{pdf_to_num(ctx, node), pdf_dict_get(ctx, node, PDF_NAME(Nums)),
                        pdf_dict_get(ctx, node, PDF_NAME(Kids))};
        });
        // Direct objects have number 0 and cannot be told apart in `seen`, so for them the depth
        // limit alone ends a loop.
        if (depth > kDeepestNode || (n.num != 0 && !seen.insert(n.num).second))
            continue;
        // Nums alternates key and value; halving the length drops a last key without a value.
        const int pairs = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, n.nums); }) / 2;
        for (int i = 0; i < pairs; ++i) {
            struct Pair {
                int is_int;
                int key;
                pdf_obj* value;
            };
            const Pair p = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* key = pdf_array_get(ctx, n.nums, 2 * i);
                pdf_obj* value = pdf_array_get(ctx, n.nums, 2 * i + 1);
                return Pair{pdf_is_int(ctx, key) && pdf_is_dict(ctx, value), pdf_to_int(ctx, key), value};
            });
            // emplace keeps the range met first when a key occurs twice.
            if (p.is_int && p.key >= 0)
                ranges.emplace(p.key, range_of(p.value));
        }
        const int kids = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, n.kids); });
        for (int i = 0; i < kids; ++i)
            todo.emplace_back(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, n.kids, i); }),
                              depth + 1);
    }
    return ranges;
}

// The result is borrowed from the document; anything but a dictionary counts as no labels.
pdf_obj* labels_tree(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* tree =
            pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(PageLabels));
        return pdf_is_dict(ctx, tree) ? tree : nullptr;
    });
}

int page_count(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
}

}  // namespace

std::optional<std::vector<PageLabel>> page_labels(pdf_document* doc) {
    pdf_obj* tree = labels_tree(doc);
    if (!tree)
        return std::nullopt;
    const std::map<int, Range> ranges = ranges_of(tree);
    const int count = page_count(doc);
    std::vector<PageLabel> labels;
    labels.reserve(static_cast<std::size_t>(count));
    auto next = ranges.begin();
    const Range* current = nullptr;
    int first = 0;
    for (int page = 0; page < count; ++page) {
        // A `while`-like step, since several ranges may start at or before this page; the last of
        // them applies.
        for (; next != ranges.end() && next->first <= page; ++next) {
            current = &next->second;
            first = next->first;
        }
        if (!current)
            labels.push_back({'D', {}, page + 1});
        else
            labels.push_back({current->style, current->prefix,
                              static_cast<int>(std::min<long long>(
                                  INT_MAX, static_cast<long long>(current->start) + page - first))});
    }
    return labels;
}

std::vector<PageLabel> labels_or_numbers(pdf_document* doc) {
    if (auto labels = page_labels(doc))
        return *labels;
    std::vector<PageLabel> numbers;
    const int count = page_count(doc);
    numbers.reserve(static_cast<std::size_t>(count));
    for (int page = 0; page < count; ++page)
        numbers.push_back({'D', {}, page + 1});
    return numbers;
}

PageLabel next_label(const PageLabel& before) {
    PageLabel next = before;
    // Stays at INT_MAX like the cap in page_labels, so a capped run still compares as one range
    // when written.
    next.number = before.number < INT_MAX ? before.number + 1 : before.number;
    return next;
}

void set_page_labels(pdf_document* doc, const std::vector<PageLabel>& labels) {
    auto tree = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, doc, 1); }));
    pdf_obj* nums =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_put_array(ctx, tree.get(), PDF_NAME(Nums), 4); });
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const PageLabel& label = labels[i];
        // Labels i, ii, 1, 2 give entries at indexes 0 and 2 only. The first page is never
        // skipped, so a non-empty list has a range at index 0.
        if (i > 0 && label == next_label(labels[i - 1]))
            continue;
        const int index = static_cast<int>(i);
        const char style[2] = {label.style, 0};
        const char* prefix = label.prefix.c_str();
        mu::call([&](fz_context* ctx) noexcept {
            pdf_array_push_int(ctx, nums, index);
            pdf_obj* range = pdf_array_push_dict(ctx, nums, 3);
            if (style[0])
                pdf_dict_put_name(ctx, range, PDF_NAME(S), style);
            if (*prefix)
                pdf_dict_put_text_string(ctx, range, PDF_NAME(P), prefix);
            // St is left out for 1, which range_of reads back from a missing entry.
            if (label.number != 1)
                pdf_dict_put_int(ctx, range, PDF_NAME(St), label.number);
        });
    }
    // The tree is hung into the catalog last, so an error while building it leaves the old labels
    // in place.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(PageLabels), tree.get());
    });
}

void relabel_pages(pdf_document* doc, const std::optional<std::vector<PageLabel>>& before,
                   const std::vector<int>& sources) {
    if (!before)
        return;
    std::vector<PageLabel> labels;
    labels.reserve(sources.size());
    for (int source : sources) {
        // With old labels i, ii and sources 0, -1, 1 the result is i, ii, ii; the repeated ii
        // starts a new range with St 2. An index outside `before` is treated like -1, and a new
        // page at the very front gets the default label, decimal 1.
        if (source >= 0 && static_cast<std::size_t>(source) < before->size())
            labels.push_back((*before)[static_cast<std::size_t>(source)]);
        else
            labels.push_back(labels.empty() ? PageLabel{} : next_label(labels.back()));
    }
    set_page_labels(doc, labels);
}

}  // namespace velumo::engine
