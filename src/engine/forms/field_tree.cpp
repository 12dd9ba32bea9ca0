/*
 * Walks the form's field tree between fields and the widgets that show them. A kid with a /T of
 * its own is a field and one without is a widget, and both directions rest on that rule:
 * _terminal_fields goes down from /AcroForm/Fields with a stack and asks _widgets_of at each node
 * it reads, while _field_of climbs /Parent from a widget. Nothing is changed, and the returned
 * pointers stay the document's.
 */
#include <unordered_set>

#include "detail/field_steps.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

constexpr int kDeepestField = 32;

bool has_name(pdf_obj* node) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, node, PDF_NAME(T)) != nullptr; });
}

std::vector<pdf_obj*> kids_of(pdf_obj* node) {
    std::vector<pdf_obj*> kids;
    const int count =
        mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids))); });
    for (int i = 0; i < count; ++i) {
        pdf_obj* kid = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* k = pdf_array_get(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), i);
            return pdf_is_dict(ctx, k) ? k : nullptr;
        });
        if (kid)
            kids.push_back(kid);
    }
    return kids;
}

}  // namespace

std::vector<pdf_obj*> _widgets_of(pdf_obj* field) {
    const std::vector<pdf_obj*> kids = kids_of(field);
    // Asked apart from `kids`, which is also empty for an array without usable entries: such a
    // field has no widgets, whereas one without /Kids is its own widget.
    const bool has_kids =
        mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, pdf_dict_get(ctx, field, PDF_NAME(Kids))); });
    if (!has_kids)
        return {field};
    std::vector<pdf_obj*> widgets;
    for (pdf_obj* kid : kids)
        if (!has_name(kid))
            widgets.push_back(kid);
    return widgets;
}

std::vector<_FieldNode> _terminal_fields(pdf_document* doc) {
    std::vector<_FieldNode> fields;
    pdf_obj* top = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/Fields"); });
    std::vector<std::pair<pdf_obj*, int>> todo;  // a node and its depth, the next one last
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, top); });
    // Pushed backwards, so the first field is on top of the stack and comes out first.
    for (int i = count - 1; i >= 0; --i) {
        pdf_obj* node = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* n = pdf_array_get(ctx, top, i);
            return pdf_is_dict(ctx, n) ? n : nullptr;
        });
        if (node)
            todo.emplace_back(node, 0);
    }
    std::unordered_set<int> seen;
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, node); });
        // Number 0 means a direct object, which cannot be recognised by number; the depth limit
        // alone stops those.
        if (depth > kDeepestField || (num != 0 && !seen.insert(num).second))
            continue;
        std::vector<pdf_obj*> widgets = _widgets_of(node);
        if (!widgets.empty())
            fields.push_back({node, std::move(widgets)});
        const std::vector<pdf_obj*> kids = kids_of(node);
        for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid)
            if (has_name(*kid))
                todo.emplace_back(*kid, depth + 1);
    }
    return fields;
}

pdf_obj* _field_of(pdf_obj* widget) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* field = widget;
        // When the parents run out with no name found, the widget itself is returned.
        for (int depth = 0; field && !pdf_dict_get(ctx, field, PDF_NAME(T)) && depth < kDeepestField; ++depth)
            field = pdf_dict_get(ctx, field, PDF_NAME(Parent));
        return field ? field : widget;
    });
}

}  // namespace velumo::engine
