// Filling fields of every kind: text, check boxes, radio groups, combo boxes and lists.

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <QString>

#include "core/errors.h"
#include "detail/field_steps.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/fonts/appearance_font.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"
#include "form_fields.h"
#include "forms.h"
#include "forms_appearance.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

const char* const READ_ONLY = "Bu alan salt okunur.";
const char* const REQUIRED = "Bu alan zorunlu; boş bırakılamaz.";

bool is_off(std::string_view value) { return value.empty() || value == "Off" || value == "off"; }

int flags_of(pdf_obj* field) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_field_flags(ctx, field); });
}

int type_of(pdf_obj* field) {
    return mu::call([&](fz_context* ctx) noexcept { return int(pdf_field_type(ctx, field)); });
}

std::string on_state_of(pdf_obj* widget) {
    const char* name =
        mu::call([&](fz_context* ctx) noexcept { return pdf_to_name(ctx, pdf_button_field_on_state(ctx, widget)); });
    return name ? name : "";
}

bool has_appearance(pdf_obj* widget, const std::string& state) {
    const char* s = state.c_str();
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* normal = pdf_dict_getp(ctx, widget, "AP/N");
        return pdf_is_dict(ctx, normal) && pdf_dict_gets(ctx, normal, s) != nullptr;
    });
}

// Draws the widgets again for the field's new value, each loaded from its page (the field's
// other widgets may be on other pages); `loaded` is one of them, loaded already.
void refresh_widgets(pdf_document* doc, const std::vector<pdf_obj*>& widgets, pdf_annot* loaded = nullptr) {
    // Number 0 belongs to no usable object, so it stands for "none loaded" and turns off the
    // comparison in the loop. A loaded widget is drawn through the caller's handle and then passed
    // over, so its page is not loaded again.
    const int own =
        loaded ? mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_annot_obj(ctx, loaded)); }) : 0;
    if (loaded)
        refresh_widget_appearance(loaded);
    for (pdf_obj* widget : widgets) {
        if (own != 0 && mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, widget); }) == own)
            continue;
        const int page_index = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* page = pdf_dict_get(ctx, widget, PDF_NAME(P));
            return page ? pdf_lookup_page_number(ctx, doc, page) : -1;
        });
        if (page_index < 0)
            continue;
        auto page = mu::PageHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_load_page(ctx, doc, page_index); }));
        const int xref = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, widget); });
        if (auto other = widget_by_xref(page.get(), xref))
            refresh_widget_appearance(other.get());
    }
}

// A group's state: every button whose appearance has it shows it, the others show Off. Buttons
// keep the look their file gave them; one without any is drawn by MuPDF.
void set_button_state(pdf_document* doc, pdf_obj* field, const std::vector<pdf_obj*>& widgets,
                      const std::string& state) {
    const char* s = state.c_str();
    std::vector<pdf_obj*> undrawn;
    // A button's value is a name, not a text string, and has to match a key in /AP/N.
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_drop(ctx, field, PDF_NAME(V), pdf_new_name(ctx, s)); });
    for (pdf_obj* widget : widgets) {
        // With buttons "A", "B", "B" and state "B", the first goes to Off and both others light,
        // since each is asked about its own appearances.
        const bool shows = state != "Off" && has_appearance(widget, state);
        mu::call([&](fz_context* ctx) noexcept {
            // The value belongs to the field; one left on a button would hide it from lookups that
            // start at the button. A field that is its own widget is spared, or the /V just
            // written would be lost.
            if (widget != field)
                pdf_dict_del(ctx, widget, PDF_NAME(V));
            pdf_dict_put_drop(ctx, widget, PDF_NAME(AS), shows ? pdf_new_name(ctx, s) : PDF_NAME(Off));
        });
        // Buttons with appearances need just the new /AS; the writes above marked them as changed,
        // and clearing that mark keeps MuPDF from replacing the file's look. The others wait until
        // the whole group has its state.
        if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, pdf_dict_getp(ctx, widget, "AP/N")); }))
            undrawn.push_back(widget);
        else
            mu::call([&](fz_context* ctx) noexcept { pdf_clean_obj(ctx, widget); });
    }
    refresh_widgets(doc, undrawn);
}

// The state a check box or radio group takes for `value`: one of its buttons' on states, or for a
// radio group what /Opt shows for a button; a check box also reads anything but Off as its own.
std::string state_for(pdf_obj* field, const std::vector<pdf_obj*>& widgets, pdf_obj* chosen, const std::string& value,
                      bool radio) {
    if (is_off(value))
        return "Off";
    // On states come before /Opt, so a value that is one button's state and another's display text
    // means the former.
    for (pdf_obj* widget : widgets)
        if (on_state_of(widget) == value)
            return value;
    pdf_obj* opt =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, field, PDF_NAME(Opt)); });
    // /Opt runs parallel to the widgets: with on states "0" and "1" and /Opt [Red Blue], "Blue" is
    // found at index 1 and gives "1". A missing entry reads as empty text, which cannot match, as
    // an empty value has already returned Off.
    for (std::size_t k = 0; k < widgets.size(); ++k) {
        const int index = static_cast<int>(k);
        const char* shown =
            mu::call([&](fz_context* ctx) noexcept { return pdf_to_text_string(ctx, pdf_array_get(ctx, opt, index)); });
        if (shown && value == shown)
            return on_state_of(widgets[k]);
    }
    // For a check box any other text, say "yes", means on, in the state of the widget being set.
    if (!radio)
        return on_state_of(chosen);
    std::string options;
    for (pdf_obj* widget : widgets)
        options += (options.empty() ? "" : ", ") + on_state_of(widget);
    throw Failure("Bu seçenek yok: " + value + ". Seçenekler: " + options + ".");
}

struct Choice {
    std::string value;  // the export value
    std::string shown;  // the display text
};

std::vector<Choice> choices_of(pdf_obj* field) {
    std::vector<Choice> choices;
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option_count(ctx, field); });
    for (int i = 0; i < count; ++i) {
        // The third argument picks the side of an export and display pair: 1 for export, 0 for
        // display. An option that is a plain string gives the same text for both.
        const char* value =
            mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 1, i); });
        std::string v = value ? value : "";
        const char* shown =
            mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 0, i); });
        choices.push_back({std::move(v), shown ? shown : ""});
    }
    return choices;
}

// A combo box or list takes values from its options (by export value or by what they show); an
// editable combo box also takes any typed text.
void set_choices(pdf_obj* field, const std::vector<std::string>& wanted) {
    // All the checks come before the first write, so a refused value leaves the field as it was.
    const int flags = flags_of(field);
    const bool combo = (flags & PDF_CH_FIELD_IS_COMBO) != 0;
    const bool editable = combo && (flags & PDF_CH_FIELD_IS_EDIT) != 0;
    const std::vector<Choice> choices = choices_of(field);
    std::vector<std::string> values;
    std::vector<int> indexes;
    for (const std::string& w : wanted) {
        // Export values are searched through the whole list before display texts. With options 1
        // shown as "2" and 2 shown as "3", asking for "2" picks the second.
        auto it = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.value == w; });
        if (it == choices.end())
            it = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.shown == w; });
        if (it == choices.end() && !editable)
            throw Failure("Bu seçenek listede yok: " + w + ".");
        // What is stored is the export value, even when the display text was given; typed text
        // that is no option is stored as it stands and gets no index.
        values.push_back(it == choices.end() ? w : it->value);
        if (it != choices.end())
            indexes.push_back(static_cast<int>(it - choices.begin()));
    }
    if (values.size() > 1 && (combo || (flags & PDF_CH_FIELD_IS_MULTI_SELECT) == 0))
        throw Failure("Bu listeden yalnızca bir seçenek seçilir.");
    // /I has to be in ascending order, whatever order the values were asked in; /V keeps the
    // caller's.
    std::sort(indexes.begin(), indexes.end());
    mu::call([&](fz_context* ctx) noexcept {
        // No values removes /V rather than storing an empty string; one is stored as a string and
        // several as an array.
        if (values.empty()) {
            pdf_dict_del(ctx, field, PDF_NAME(V));
        } else if (values.size() == 1) {
            pdf_dict_put_text_string(ctx, field, PDF_NAME(V), values.front().c_str());
        } else {
            pdf_obj* array = pdf_dict_put_array(ctx, field, PDF_NAME(V), int(values.size()));
            for (const std::string& v : values)
                pdf_array_push_text_string(ctx, array, v.c_str());
        }
        // Readers pick the selected rows of a list by index.
        if (combo || indexes.empty()) {
            pdf_dict_del(ctx, field, PDF_NAME(I));
        } else {
            pdf_obj* array = pdf_dict_put_array(ctx, field, PDF_NAME(I), int(indexes.size()));
            for (int i : indexes)
                pdf_array_push_int(ctx, array, i);
        }
    });
}

// Characters a field font in WinAnsi encoding (as most forms use) can show.
bool win_ansi(const std::string& text) {
    // The WinAnsi characters whose Unicode values lie above 0xFF. So "ü" (U+00FC) and "€" pass,
    // while "ğ" (U+011F) does not.
    static const QString extra = QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    for (const QChar c : QString::fromStdString(text))
        if (c.unicode() > 0xFF && !extra.contains(c))
            return false;
        else if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            return false;
    return true;
}

// Everything the field's widgets show: its values, and a choice field's options.
std::string shown_texts(pdf_obj* field) {
    std::string texts;
    pdf_obj* v = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, field, PDF_NAME(V)); });
    // -1 marks a value that is not an array; the loop then runs once on the value itself. An empty
    // array also gets one round, where the missing item reads as no text. Names, as buttons have,
    // add nothing either.
    const int many =
        mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, v) ? pdf_array_len(ctx, v) : -1; });
    for (int i = 0; i < std::max(many, 1); ++i) {
        const char* text = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* item = many >= 0 ? pdf_array_get(ctx, v, i) : v;
            return pdf_is_string(ctx, item) ? pdf_to_text_string(ctx, item) : "";
        });
        texts += text;
    }
    // A list shows its unselected options too, so a "ş" in one of them is enough to need the
    // program font.
    for (const Choice& choice : choices_of(field))
        texts += choice.shown;
    return texts;
}

// Text the field's font cannot show (ğ ş ı İ in a WinAnsi font) is set in the program font, so
// that a reader drawing the field itself from its value shows it too; size and colour stay.
void use_program_font_for(pdf_document* doc, pdf_obj* field, const std::vector<pdf_obj*>& widgets) {
    if (win_ansi(shown_texts(field)))
        return;
    const AppearanceFont font = appearance_font(doc, ProgramFont::load());
    struct Look {
        char font[128];
        float size;
        int n;
        float color[4];
    };
    // A widget's own /DA wins over the field's, so the first widget's is read when it has one; its
    // size and colour then serve for all the widgets.
    pdf_obj* first = widgets.empty() ? field : widgets.front();
    const Look look = mu::call([&](fz_context* ctx) noexcept {
        Look l{};
        pdf_obj* own = pdf_dict_get(ctx, first, PDF_NAME(DA));
        pdf_obj* da = own ? own : pdf_dict_get_inheritable(ctx, field, PDF_NAME(DA));
        pdf_parse_default_appearance_unmapped(ctx, pdf_to_str_buf(ctx, da), l.font, sizeof l.font, &l.size, &l.n,
                                              l.color);
        return l;
    });
    // Already set in the program font, so the appearance string stays.
    if (font.name == look.font)
        return;
    std::string appearance = "/";
    appearance += font.name;
    appearance += ' ' + pdf_number(look.size) + " Tf";
    // n is the number of colour components: "/Helv 12 Tf 0 0 1 rg" has three and keeps its blue
    // and its size 12 behind the new font name.
    if (look.n == 1)
        appearance += ' ' + pdf_number(look.color[0]) + " g";
    else if (look.n == 3)
        appearance +=
            ' ' + pdf_number(look.color[0]) + ' ' + pdf_number(look.color[1]) + ' ' + pdf_number(look.color[2]) + " rg";
    else
        appearance += " 0 g";
    const char* da = appearance.c_str();
    mu::call([&](fz_context* ctx) noexcept {
        // Widgets without a /DA inherit the field's; those with one would go on using the old
        // font, so theirs is replaced.
        pdf_dict_put_string(ctx, field, PDF_NAME(DA), da, strlen(da));
        for (pdf_obj* w : widgets)
            if (w != field && pdf_dict_get(ctx, w, PDF_NAME(DA)))
                pdf_dict_put_string(ctx, w, PDF_NAME(DA), da, strlen(da));
    });
}

std::size_t characters(const std::string& utf8) {
    // Counts UTF-16 units, not bytes: "ğ" is two bytes but counts as one, and a character beyond
    // U+FFFF counts as two.
    return static_cast<std::size_t>(QString::fromStdString(utf8).size());
}

void set_text(pdf_annot* widget, pdf_obj* field, const std::string& text) {
    // 0 stands for no limit, which is also what a missing /MaxLen gives.
    const int max =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable_int(ctx, field, PDF_NAME(MaxLen)); });
    if (max > 0 && characters(text) > static_cast<std::size_t>(max))
        throw Failure("Bu alana en fazla " + std::to_string(max) + " karakter yazılabilir.");
    pdf_document* doc = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget)->doc; });
    const char* t = text.c_str();
    // The last argument has MuPDF set the value without running the field's trigger scripts.
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_field_value(ctx, doc, widget, t, 1); });
}

std::vector<std::string> as_list(const WidgetValue& value) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&value))
        return *list;
    const std::string* text = std::get_if<std::string>(&value);
    if (!text)
        throw std::invalid_argument("set_widget_value: a flag is a button's value");
    // An empty text becomes no value, so a required field refuses it and set_choices removes /V.
    return text->empty() ? std::vector<std::string>{} : std::vector<std::string>{*text};
}

bool asks_for_appearances(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_bool(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/NeedAppearances"));
    });
}

// A reader drawing a button itself takes the mark's font from the field's appearance string; a
// field without one is drawn by none.
void give_symbol_appearance(pdf_obj* field) {
    mu::call([&](fz_context* ctx) noexcept {
        const char* da = pdf_to_str_buf(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(DA)));
        // Size 0 lets the reader choose the size; 14 is the string's length without its
        // terminator.
        if (!strstr(da, "Tf"))
            pdf_dict_put_string(ctx, field, PDF_NAME(DA), "/ZaDb 0 Tf 0 g", 14);
    });
}

// A form that asks readers to draw its fields from their values (its own appearances are empty or
// stale) gets them drawn by us: MuPDF shows what the file holds, and would show the others empty.
void draw_requested_appearances(pdf_document* doc, pdf_annot* loaded = nullptr) {
    _list_symbol_font(doc);
    std::vector<pdf_obj*> drawn;
    for (const _FieldNode& node : _terminal_fields(doc)) {
        const int type = type_of(node.field);
        // Buttons are left out, since their looks follow their states rather than a text value.
        if (type == PDF_WIDGET_TYPE_TEXT || type == PDF_WIDGET_TYPE_COMBOBOX || type == PDF_WIDGET_TYPE_LISTBOX) {
            use_program_font_for(doc, node.field, node.widgets);
            drawn.insert(drawn.end(), node.widgets.begin(), node.widgets.end());
        }
    }
    refresh_widgets(doc, drawn, loaded);
}

}  // namespace

bool checked_value(std::string_view value) { return !is_off(value); }

// The one path for all kinds of field: the field is found from the widget, kinds that take no
// value and read-only fields are refused, then a button gets a state and the others a text or
// choices. The value is checked before it is written, so a Failure about it leaves the old one in
// place.
void set_widget_value(pdf_annot* widget, const WidgetValue& value) {
    pdf_obj* self = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_obj(ctx, widget); });
    pdf_document* doc = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget)->doc; });
    pdf_obj* field = _field_of(self);
    const std::vector<pdf_obj*> widgets = _widgets_of(field);
    const int flags = flags_of(field);
    const int type = type_of(field);
    if (type == PDF_WIDGET_TYPE_BUTTON)
        throw Failure("Bu alan bir düğme; değer almaz.");
    if (type == PDF_WIDGET_TYPE_SIGNATURE)
        throw Failure("Bu alan bir imza alanı; değer almaz.");
    if (flags & PDF_FIELD_IS_READ_ONLY)
        throw Failure(READ_ONLY);
    const bool required = (flags & PDF_FIELD_IS_REQUIRED) != 0;

    if (type == PDF_WIDGET_TYPE_CHECKBOX || type == PDF_WIDGET_TYPE_RADIOBUTTON) {
        // true means this widget's own on state, so in a radio group it selects this button.
        // as_list is kept away from a flag, which it would throw on.
        const bool* flag = std::get_if<bool>(&value);
        const std::vector<std::string> list = flag ? std::vector<std::string>{} : as_list(value);
        if (list.size() > 1)
            throw Failure("Bu alan tek bir değer alır.");
        const std::string text = flag ? (*flag ? on_state_of(self) : "Off") : list.empty() ? "Off" : list.front();
        const std::string state = state_for(field, widgets, self, text, type == PDF_WIDGET_TYPE_RADIOBUTTON);
        // Tested on the resolved state, so "off", an empty text and false are refused alike.
        if (required && state == "Off")
            throw Failure(REQUIRED);
        set_button_state(doc, field, widgets, state);
        if (asks_for_appearances(doc)) {
            give_symbol_appearance(field);
            draw_requested_appearances(doc);
        }
        return;
    }
    const std::vector<std::string> values = as_list(value);
    if (required && values.empty())
        throw Failure(REQUIRED);
    if (type == PDF_WIDGET_TYPE_COMBOBOX || type == PDF_WIDGET_TYPE_LISTBOX) {
        set_choices(field, values);
    } else {
        if (values.size() > 1)
            throw Failure("Bu alan tek bir değer alır.");
        set_text(widget, field, values.empty() ? std::string() : values.front());
    }
    // Comes after the value is stored, because shown_texts reads the new /V, and before drawing,
    // which needs the font chosen here.
    use_program_font_for(doc, field, widgets);
    // When the form asks for new appearances, its text and choice fields are all redrawn, not just
    // this one; `widget` is drawn from the page already loaded.
    if (asks_for_appearances(doc))
        draw_requested_appearances(doc, widget);
    else
        refresh_widgets(doc, widgets, widget);
}

void set_field_value(mu::Document& doc, const std::string& name, const WidgetValue& value) {
    const std::optional<FormField> field = field_named(doc, name);
    if (!field)
        throw Failure("Bu adda form alanı yok: " + name);
    // A widget with a negative page has no page to be loaded from. The first one on a page is
    // enough, as set_widget_value reaches the field's other widgets itself.
    auto on_page =
        std::find_if(field->widgets.begin(), field->widgets.end(), [](const FieldWidget& w) { return w.page >= 0; });
    if (on_page == field->widgets.end())
        throw Failure("Form alanı bulunamadı.");
    set_widget_value(doc, on_page->page, on_page->xref, value);
}

}  // namespace velumo::engine
