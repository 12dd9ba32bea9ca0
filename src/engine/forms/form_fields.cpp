/*
 * Reads a PDF form into records that stand on their own. form_fields walks the terminal fields of
 * the tree, kind_of decides whether a node becomes a record, and record_of fills it with the name,
 * flags, values, options and widgets. Widgets are placed through a PageMap, which indexes the
 * annotations of all pages on first use. Within record_of the widgets come before the options,
 * since read_states derives a group's options from them. The lookups by widget and by name end in
 * the same record_of.
 */
#include "form_fields.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "detail/field_steps.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

std::string name_of(pdf_obj* obj) {
    return copied(mu::call([&](fz_context* ctx) noexcept { return pdf_to_name(ctx, obj); }));
}

// An unrecognised field type gives no kind. form_fields leaves such a field out, while
// field_of_widget still reports it, as text.
std::optional<FieldKind> kind_of(pdf_obj* field) {
    switch (mu::call([&](fz_context* ctx) noexcept { return int(pdf_field_type(ctx, field)); })) {
    case PDF_WIDGET_TYPE_TEXT:
        return FieldKind::text;
    case PDF_WIDGET_TYPE_CHECKBOX:
        return FieldKind::checkbox;
    case PDF_WIDGET_TYPE_RADIOBUTTON:
        return FieldKind::radio;
    case PDF_WIDGET_TYPE_COMBOBOX:
        return FieldKind::combo;
    case PDF_WIDGET_TYPE_LISTBOX:
        return FieldKind::list;
    case PDF_WIDGET_TYPE_BUTTON:
        return FieldKind::button;
    case PDF_WIDGET_TYPE_SIGNATURE:
        return FieldKind::signature;
    default:
        return std::nullopt;
    }
}

// Where each annotation of the document sits: its page, and the page's transform into page space.
class PageMap {
public:
    explicit PageMap(pdf_document* doc) : doc_(doc) {}

    // The widget's page and rectangle in page space; page -1 when no page lists it.
    std::pair<int, Rect> place(pdf_obj* widget) {
        if (!built_)
            build();
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, widget); });
        auto it = pages_.find(num);
        // A widget that no page lists keeps its raw /Rect: the identity matrix leaves it in PDF
        // user space instead of page space.
        const int page = it == pages_.end() ? -1 : it->second;
        const fz_matrix ctm = page < 0 ? fz_identity : transforms_[static_cast<std::size_t>(page)];
        const fz_rect r = mu::call([&](fz_context* ctx) noexcept {
            return fz_transform_rect(pdf_dict_get_rect(ctx, widget, PDF_NAME(Rect)), ctm);
        });
        return {page, Rect{r.x0, r.y0, r.x1, r.y1}.normalized()};
    }

private:
    void build() {
        built_ = true;
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc_); });
        for (int p = 0; p < count; ++p) {
            struct Page {
                pdf_obj* annots;
                fz_matrix ctm;
            };
            const Page page = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* obj = pdf_lookup_page_obj(ctx, doc_, p);
                fz_rect box;
                fz_matrix ctm;
                pdf_page_obj_transform(ctx, obj, &box, &ctm);
                return Page{pdf_dict_get(ctx, obj, PDF_NAME(Annots)), ctm};
            });
            // Pushed once per page in order, so transforms_[p] belongs to page p, as place
            // expects.
            transforms_.push_back(page.ctm);
            const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, page.annots); });
            // emplace keeps an existing entry, so an annotation listed on pages 2 and 5 stays on
            // page 2, the first to list it.
            for (int a = 0; a < n; ++a)
                pages_.emplace(mu::call([&](fz_context* ctx) noexcept {
                                   return pdf_to_num(ctx, pdf_array_get(ctx, page.annots, a));
                               }),
                               p);
        }
    }

    pdf_document* doc_;
    bool built_ = false;
    std::unordered_map<int, int> pages_;
    std::vector<fz_matrix> transforms_;
};

// Reads /V in its different shapes: an array gives one string per item, anything else counts as a
// single item. Empty strings are dropped, so a missing value gives an empty vector, and an array
// of "a", "" and "b" gives {"a", "b"}.
std::vector<std::string> text_values(pdf_obj* value) {
    std::vector<std::string> values;
    const int is_array = mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, value); });
    const int count = is_array ? mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, value); }) : 1;
    for (int i = 0; i < count; ++i) {
        std::string text = copied(mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* item = is_array ? pdf_array_get(ctx, value, i) : value;
            return pdf_is_name(ctx, item) ? pdf_to_name(ctx, item) : pdf_to_text_string(ctx, item);
        }));
        if (!text.empty())
            values.push_back(std::move(text));
    }
    return values;
}

// Fills options and labels in step, index for index: the argument 1 asks MuPDF for the export
// value, 0 for the display text.
void read_choices(pdf_obj* field, FormField& record) {
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option_count(ctx, field); });
    for (int i = 0; i < count; ++i) {
        record.options.push_back(
            copied(mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 1, i); })));
        record.labels.push_back(
            copied(mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 0, i); })));
    }
}

// A group's on states in the order of its buttons, each once; /Opt, when the field has it, says
// what button k shows.
void read_states(pdf_obj* field, FormField& record) {
    pdf_obj* opt =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, field, PDF_NAME(Opt)); });
    const int shown = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, opt); });
    // k counts buttons, not options, because /Opt has one entry per button. With on states "a",
    // "b", "a" the options become {"a", "b"}, labelled by /Opt entries 0 and 1, and the third
    // button adds nothing.
    for (std::size_t k = 0; k < record.widgets.size(); ++k) {
        const std::string& state = record.widgets[k].on_state;
        if (state.empty() || std::find(record.options.begin(), record.options.end(), state) != record.options.end())
            continue;
        record.options.push_back(state);
        const int index = static_cast<int>(k);
        // Buttons beyond the end of /Opt are labelled with their state; an absent /Opt has length
        // 0, so then this holds for the whole group.
        record.labels.push_back(index < shown ? copied(mu::call([&](fz_context* ctx) noexcept {
            return pdf_to_text_string(ctx, pdf_array_get(ctx, opt, index));
        }))
                                              : state);
    }
}

FormField record_of(pdf_obj* field, const std::vector<pdf_obj*>& widgets, FieldKind kind, PageMap& pages) {
    FormField record;
    record.kind = kind;
    char* name = mu::call([&](fz_context* ctx) noexcept { return pdf_load_field_name(ctx, field); });
    record.name = copied(name);
    // MuPDF allocates the full name for the caller, so it is released once record.name has its
    // copy.
    mu::call_quietly_in(mu::current_context(), [name](fz_context* ctx) noexcept { fz_free(ctx, name); });
    record.xref = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, field); });
    const int flags = mu::call([&](fz_context* ctx) noexcept { return pdf_field_flags(ctx, field); });
    record.read_only = (flags & PDF_FIELD_IS_READ_ONLY) != 0;
    record.required = (flags & PDF_FIELD_IS_REQUIRED) != 0;
    // The higher flag bits have meanings that depend on the field type, so each is read only for
    // the kind that defines it.
    record.editable = kind == FieldKind::combo && (flags & PDF_CH_FIELD_IS_EDIT) != 0;
    record.multi_select = kind == FieldKind::list && (flags & PDF_CH_FIELD_IS_MULTI_SELECT) != 0;
    const bool button = kind == FieldKind::checkbox || kind == FieldKind::radio;
    for (pdf_obj* widget : widgets) {
        FieldWidget w;
        w.xref = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, widget); });
        std::tie(w.page, w.rect) = pages.place(widget);
        if (button)
            w.on_state =
                name_of(mu::call([&](fz_context* ctx) noexcept { return pdf_button_field_on_state(ctx, widget); }));
        record.widgets.push_back(w);
    }
    pdf_obj* value =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, field, PDF_NAME(V)); });
    // A text field may keep its value in a stream, which pdf_to_text_string does not read;
    // pdf_field_value loads it.
    if (kind == FieldKind::text && mu::call([&](fz_context* ctx) noexcept { return pdf_is_stream(ctx, value); }))
        record.values = {copied(mu::call([&](fz_context* ctx) noexcept { return pdf_field_value(ctx, field); }))};
    else
        record.values = text_values(value);
    if (button) {
        read_states(field, record);
        // A group without a value reads as Off, so a check box or radio record has at least one
        // value.
        if (record.values.empty())
            record.values = {"Off"};
    } else if (kind == FieldKind::combo || kind == FieldKind::list) {
        read_choices(field, record);
    }
    // For a multiple-choice list this is the first chosen value. A choice field with nothing
    // chosen gets the empty string here and keeps values empty.
    record.value = record.values.empty() ? std::string() : record.values.front();
    // text_values drops empty text, so an empty text field gets its one empty value back here.
    if (kind == FieldKind::text && record.values.empty())
        record.values = {""};
    return record;
}

}  // namespace

const char* kind_name(FieldKind kind) {
    switch (kind) {
    case FieldKind::text:
        return "text";
    case FieldKind::checkbox:
        return "checkbox";
    case FieldKind::radio:
        return "radio";
    case FieldKind::combo:
        return "combo";
    case FieldKind::list:
        return "list";
    case FieldKind::button:
        return "button";
    case FieldKind::signature:
        return "signature";
    }
    return "text";
}

std::vector<FormField> form_fields(const mu::Document& doc) {
    std::vector<FormField> fields;
    PageMap pages(doc.pdf());
    for (const _FieldNode& node : _terminal_fields(doc.pdf()))
        if (const auto kind = kind_of(node.field))
            fields.push_back(record_of(node.field, node.widgets, *kind, pages));
    return fields;
}

// Starts from one widget and reports its whole field, sibling widgets included. Each call makes
// its own PageMap and so walks all pages again; form_fields shares one map and is the cheaper way
// to read many fields.
FormField field_of_widget(pdf_annot* widget) {
    pdf_obj* obj = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_obj(ctx, widget); });
    pdf_document* doc = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget)->doc; });
    pdf_obj* field = _field_of(obj);
    PageMap pages(doc);
    return record_of(field, _widgets_of(field), kind_of(field).value_or(FieldKind::text), pages);
}

// The record holds copies of its strings and numbers, so it stays usable after the page and the
// widget are released on return.
FormField field_of_widget(const mu::Document& doc, int page, int xref) {
    mu::PageHolder held = doc.load_page(page);
    return field_of_widget(_require_widget(held.get(), xref).get());
}

// Reads the whole form for one lookup. If several fields share the name, the first in form order
// is returned.
std::optional<FormField> field_named(const mu::Document& doc, const std::string& name) {
    for (FormField& field : form_fields(doc))
        if (field.name == name)
            return std::move(field);
    return std::nullopt;
}

}  // namespace velumo::engine
