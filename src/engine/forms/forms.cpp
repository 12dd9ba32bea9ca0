/*
 * Adds text fields and check boxes to a page, and moves, deletes and names widgets. An added field
 * is a single object, both field and widget: _new_field writes its dictionary and lists it in the
 * form, then refresh_widget_appearance draws it, which has to come last because it reads the
 * entries written before. Existing widgets are looked up by page and object number through
 * _require_widget. Deletion has two halves, the page's annotation and the entry in the form's
 * field tree, which remove_from_tree searches by number.
 */
#include "forms.h"

#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "detail/field_steps.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "engine/annotations/annotations_moves.h"
#include "engine/fonts/appearance_font.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "forms_appearance.h"

namespace velumo::engine {

namespace {

const char* const NO_FIELD = "Form alanı bulunamadı.";
constexpr double TEXT_SIZE = 11;
constexpr Rgb TEXT_BORDER{0.2, 0.25, 0.35};
constexpr Rgb CHECKBOX_BORDER{0.1, 0.1, 0.1};
constexpr double CHECKBOX_SIZE = 14;

void put_color(fz_context* ctx, pdf_obj* dict, pdf_obj* key, const Rgb& c) {
    pdf_obj* array = pdf_dict_put_array(ctx, dict, key, 3);
    for (double v : c)
        pdf_array_push_real(ctx, array, v);
}

}  // namespace

// Creates the widget on the page and makes the same object a field by giving it /FT, /T and /DA,
// then appends it to the form's /Fields. It draws nothing: the caller adds what its kind needs and
// then refreshes the appearance.
mu::AnnotHolder _new_field(pdf_page* page, const Rect& rect, std::string_view name, const _FieldSpec& field) {
    auto widget = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_WIDGET); }));
    pdf_annot* w = widget.get();
    const fz_rect r = fz_rect_of(clamped_to_page(page, rect));
    const std::string field_name(name);
    const int rotation = page_rotation(page);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* obj = pdf_annot_obj(ctx, w);
        pdf_set_annot_rect(ctx, w, r);
        pdf_dict_put(ctx, obj, PDF_NAME(FT), field.type);
        pdf_dict_put_text_string(ctx, obj, PDF_NAME(T), field_name.c_str());
        pdf_dict_put_string(ctx, obj, PDF_NAME(DA), field.default_appearance.c_str(), field.default_appearance.size());
        pdf_obj* mk = pdf_dict_put_dict(ctx, obj, PDF_NAME(MK), 3);
        put_color(ctx, mk, PDF_NAME(BC), field.border);
        if (field.white_fill)
            put_color(ctx, mk, PDF_NAME(BG), {1, 1, 1});
        // Readers draw the field upright on a turned page.
        if (rotation != 0)
            pdf_dict_put_int(ctx, mk, PDF_NAME(R), rotation);
        pdf_obj* bs = pdf_dict_put_dict(ctx, obj, PDF_NAME(BS), 2);
        pdf_dict_put_int(ctx, bs, PDF_NAME(W), 1);
        pdf_dict_put(ctx, bs, PDF_NAME(S), PDF_NAME(S));
    });
    // This overload of form_fields takes the raw pdf_document and gives the form's field array,
    // not the FormField records. A widget missing from it would show on the page without being
    // listed in the form.
    pdf_obj* fields = form_fields(page->doc);
    mu::call([&](fz_context* ctx) noexcept { pdf_array_push(ctx, fields, pdf_annot_obj(ctx, w)); });
    return widget;
}

// Makes the name ZaDb, which a check box's default appearance uses, resolvable in the form's
// fonts. An entry already under that name is left as it is.
void _list_symbol_font(pdf_document* doc) {
    pdf_obj* fonts = form_fonts(doc);
    mu::call([&](fz_context* ctx) noexcept {
        // A damaged form's resources that are no dictionary take no font (and putting it there
        // would throw with the new font held here).
        if (!pdf_is_dict(ctx, fonts) || pdf_dict_gets(ctx, fonts, "ZaDb"))
            return;
        pdf_obj* font = pdf_add_new_dict(ctx, doc, 3);
        pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
        pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), "ZapfDingbats");
        pdf_dict_puts_drop(ctx, fonts, "ZaDb", font);
    });
}

std::string _program_font_appearance(pdf_document* doc, double size) {
    std::string appearance = "/";
    appearance += appearance_font(doc, ProgramFont::load()).name;
    appearance += ' ' + pdf_number(size) + " Tf 0 g";
    return appearance;
}

namespace {

// Removes every entry with the object number from the field tree under list, and the fields that
// are left without kids. A field met twice (a tree that leads back into itself) is not entered
// again, so no tree makes this run for ever.
bool remove_from_tree(pdf_obj* list, int xref, int depth, std::unordered_set<int>& entered) {
    if (depth > 32)
        return false;
    bool removed = false;
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, list); });
    // Runs from the end, since deleting entry i shifts the later entries, which are already done.
    for (int i = count - 1; i >= 0; --i) {
        struct Entry {
            pdf_obj* obj;
            int xref;
            pdf_obj* kids;
        };
        const Entry e = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* obj = pdf_array_get(ctx, list, i);
            return Entry{obj, pdf_to_num(ctx, obj), pdf_dict_get(ctx, obj, PDF_NAME(Kids))};
        });
        bool drop = e.xref == xref;
        // A direct object has number 0 and cannot be remembered in entered, so it is entered each
        // time and the depth limit bounds the descent.
        const bool enter = e.kids && (e.xref == 0 || entered.insert(e.xref).second);
        if (!drop && enter && remove_from_tree(e.kids, xref, depth + 1, entered)) {
            removed = true;
            // A parent goes too when its last kid was removed. With kids w and x, removing w
            // leaves one and the parent stays; with w alone none is left and the parent is dropped
            // from its own list.
            drop = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, e.kids); }) == 0;
        }
        if (drop) {
            mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, list, i); });
            removed = true;
        }
    }
    return removed;
}

}  // namespace

// Throws instead of handing back an empty holder, so callers use get() without a check of their
// own.
mu::AnnotHolder _require_widget(pdf_page* page, int xref) {
    auto widget = widget_by_xref(page, xref);
    if (!widget)
        throw Failure(NO_FIELD);
    return widget;
}

// Collects the names from the widgets on the pages, not from the field tree. pdf_load_field_name
// gives full dotted names, so a kid "ad1" under "kisi" counts as "kisi.ad1" and leaves "ad1" free.
std::string unique_field_name(const mu::Document& doc, std::string_view prefix) {
    std::set<std::string> used;
    pdf_document* d = doc.pdf();
    const int pages = doc.page_count();
    for (int p = 0; p < pages; ++p) {
        const int count = mu::call([&](fz_context* ctx) noexcept {
            return pdf_array_len(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, p), PDF_NAME(Annots)));
        });
        for (int i = 0; i < count; ++i) {
            char* name = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* annot =
                    pdf_array_get(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, p), PDF_NAME(Annots)), i);
                if (!pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget)))
                    return static_cast<char*>(nullptr);
                return pdf_load_field_name(ctx, annot);
            });
            if (!name)
                continue;
            used.insert(name);
            mu::call([&](fz_context* ctx) noexcept { fz_free(ctx, name); });
        }
    }
    // Ends because used is finite: at most used.size() + 1 candidates are tried.
    for (int n = 1;; ++n) {
        std::string candidate = std::string(prefix) + std::to_string(n);
        if (!used.count(candidate))
            return candidate;
    }
}

int add_text_field(mu::Document& doc, int page_index, const Rect& rect, std::string_view name) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto widget = _new_field(page, rect.normalized(), name,
                             {PDF_NAME(Tx), _program_font_appearance(page->doc, TEXT_SIZE), TEXT_BORDER, true});
    refresh_widget_appearance(widget.get());
    return xref_of(widget.get());
}

int add_checkbox(mu::Document& doc, int page_index, Point point, std::string_view name) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    const Rect rect = place_rect(page_bounds(page), point, point, CHECKBOX_SIZE, CHECKBOX_SIZE);
    // The symbol font has to be in the form before the check box is drawn, as its /DA refers to
    // ZaDb. The size 0 there asks for automatic sizing.
    _list_symbol_font(page->doc);
    auto widget = _new_field(page, rect, name, {PDF_NAME(Btn), "/ZaDb 0 Tf 0 g", CHECKBOX_BORDER, false});
    pdf_annot* w = widget.get();
    // /V is the field's value and /AS picks the appearance state shown; the two must agree, and
    // they are set before the drawing below.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* obj = pdf_annot_obj(ctx, w);
        pdf_dict_put(ctx, obj, PDF_NAME(V), PDF_NAME(Off));
        pdf_dict_put(ctx, obj, PDF_NAME(AS), PDF_NAME(Off));
    });
    refresh_widget_appearance(w);
    return xref_of(w);
}

void set_widget_value(mu::Document& doc, int page, int xref, const WidgetValue& value) {
    mu::PageHolder held = doc.load_page(page);
    // The temporary holder lives until the end of the full statement, so the widget stays valid
    // during the inner call.
    set_widget_value(_require_widget(held.get(), xref).get(), value);
}

void move_widget(mu::Document& doc, int page_index, int xref, double dx, double dy) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto widget = _require_widget(page, xref);
    pdf_annot* w = widget.get();
    const fz_rect moved = fz_rect_of(shift_rect(annot_rect(w), dx, dy, page_bounds(page)));
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_rect(ctx, w, moved); });
    // Text and choice fields are laid out again for the new rectangle, while buttons with drawn
    // states keep them.
    refresh_widget_appearance(w);
}

void delete_widget(mu::Document& doc, int page_index, int xref) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto widget = _require_widget(page, xref);
    pdf_annot* w = widget.get();
    mu::call([&](fz_context* ctx) noexcept { pdf_delete_annot(ctx, page, w); });
    // MuPDF finds the widget in the form only by the very same object reference; after the file
    // was read, /Fields holds another one.
    std::unordered_set<int> entered;
    remove_from_tree(form_fields(page->doc), xref, 0, entered);
}

}  // namespace velumo::engine
