/*
 * Gives widgets their appearance, with text and choice values drawn in the program font.
 * refresh_widget_appearance picks one of three routes: ordinary text fields, combo boxes and list
 * boxes go to draw_text_field, check boxes and radio buttons that already have state appearances
 * keep them, and the rest is left to MuPDF. On the first route look_of gathers the field's entries
 * into a FieldLook, fitting_size settles the font size, and chosen_rows and lay_out both start
 * from first_row, so a list's highlight and text line up. Layout runs with y down from the box's
 * top and is flipped to PDF's upward y when the operators are written.
 */
#include "forms_appearance.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/annotations/annotations_common.h"
#include "engine/fonts/appearance_font.h"
#include "engine/fonts/text_layout.h"
#include "engine/fonts/text_writer.h"

namespace velumo::engine {

namespace {

// Plain values gathered by look_of, so that the layout functions need no access to the document.
// rows and chosen run in parallel, one entry per option, and stay empty for a text field.
struct FieldLook {
    std::string value;  // what a text field or combo box shows
    bool list = false;  // a list box: its rows, the chosen ones marked
    std::vector<std::string> rows;
    std::vector<bool> chosen;
    int top_row = 0;
    double size = 0;  // 0: as large as fits
    Rgb color{0, 0, 0};
    int quadding = 0;
    bool multiline = false;
    bool has_fill = false;
    bool has_border = false;
    Rgb fill{1, 1, 1};
    Rgb border_color{0, 0, 0};
    double border = 1;
    int rotation = 0;
};

// Takes 1, 3 or 4 components as grey, RGB or CMYK; another count, such as 0 for no colour, becomes
// black. CMYK (1, 0, 0, 0.5) gives red 1 - min(1, 1.5) = 0, and green and blue 0.5.
Rgb rgb_of(int n, const float c[4]) {
    switch (n) {
    case 1:
        return {c[0], c[0], c[0]};
    case 3:
        return {c[0], c[1], c[2]};
    case 4:
        return {1 - std::min(1.0f, c[0] + c[3]), 1 - std::min(1.0f, c[1] + c[3]), 1 - std::min(1.0f, c[2] + c[3])};
    default:
        return {0, 0, 0};
    }
}

std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

// A combo box shows what its chosen option shows; a list box its options, the chosen ones marked.
void read_choices(pdf_annot* widget, FieldLook& look) {
    const int type = mu::call([&](fz_context* ctx) noexcept { return int(pdf_widget_type(ctx, widget)); });
    if (type != PDF_WIDGET_TYPE_COMBOBOX && type != PDF_WIDGET_TYPE_LISTBOX)
        return;
    pdf_obj* field = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_obj(ctx, widget); });
    std::vector<std::string> values;
    pdf_obj* v = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, field, PDF_NAME(V)); });
    // -1 marks a value that is no array and is read directly. The loop below runs at least once,
    // so an absent or empty value is compared as the empty string.
    const int many =
        mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, v) ? pdf_array_len(ctx, v) : -1; });
    for (int i = 0; i < std::max(many, 1); ++i)
        values.push_back(copied(mu::call([&](fz_context* ctx) noexcept {
            return pdf_to_text_string(ctx, many >= 0 ? pdf_array_get(ctx, v, i) : v);
        })));
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option_count(ctx, field); });
    look.list = type == PDF_WIDGET_TYPE_LISTBOX;
    for (int i = 0; i < count; ++i) {
        const std::string value =
            copied(mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 1, i); }));
        const std::string shown =
            copied(mu::call([&](fz_context* ctx) noexcept { return pdf_choice_field_option(ctx, field, 0, i); }));
        // /V holds export values, so the match is on value while the widget shows the display
        // text. A combo box value that matches no option, such as typed text, keeps what look_of
        // read.
        const bool chosen = std::find(values.begin(), values.end(), value) != values.end();
        if (chosen && !look.list)
            look.value = shown;
        look.rows.push_back(shown);
        look.chosen.push_back(chosen);
    }
    look.top_row =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable_int(ctx, field, PDF_NAME(TI)); });
}

FieldLook look_of(pdf_annot* widget) {
    // Plain data only: MuPDF leaves on an error by longjmp, which runs no destructors, so the
    // strings are made after the call.
    struct Read {
        const char* value;
        float size;
        int n;
        float color[4];
        int quadding;
        int flags;
        int has_fill;
        float fill[3];
        int has_border;
        float border_color[3];
        int rotation;
    };
    const Read r = mu::call([&](fz_context* ctx) noexcept {
        Read read{};
        pdf_obj* obj = pdf_annot_obj(ctx, widget);
        const char* font = nullptr;
        read.value = pdf_field_value(ctx, obj);
        pdf_annot_default_appearance(ctx, widget, &font, &read.size, &read.n, read.color);
        read.quadding = pdf_annot_quadding(ctx, widget);
        read.flags = pdf_field_flags(ctx, obj);
        read.has_fill = pdf_annot_MK_BG_rgb(ctx, widget, read.fill);
        read.has_border = pdf_annot_MK_BC_rgb(ctx, widget, read.border_color);
        read.rotation = pdf_dict_get_int(ctx, pdf_dict_get(ctx, obj, PDF_NAME(MK)), PDF_NAME(R));
        return read;
    });
    FieldLook look;
    look.value = r.value ? r.value : "";
    // Has to follow the line above: for a combo box it replaces the export value with the text
    // shown.
    read_choices(widget, look);
    look.size = r.size;
    look.color = rgb_of(r.n, r.color);
    look.quadding = r.quadding;
    look.multiline = (r.flags & PDF_TX_FIELD_IS_MULTILINE) != 0;
    look.has_fill = r.has_fill != 0;
    look.fill = {r.fill[0], r.fill[1], r.fill[2]};
    look.has_border = r.has_border != 0;
    look.border_color = {r.border_color[0], r.border_color[1], r.border_color[2]};
    look.border = stored_border_width(widget, 1);
    look.rotation = r.rotation;
    return look;
}

std::string color_operands(const Rgb& c) { return pdf_number(c[0]) + ' ' + pdf_number(c[1]) + ' ' + pdf_number(c[2]); }

// Each line break character becomes one space, so a CR LF pair leaves two spaces and the length
// stays the same.
std::string one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// The first row a list box shows: its top index, moved on so that the first chosen row shows.
int first_row(const FieldLook& look, const Rect& inner, double row) {
    // With rows 10 high in a box 35 high, 3 rows show. From top 0 a first chosen row 2 is in view
    // and top stays 0, while row 5 is not and becomes the top. The clamp turns a stored index
    // outside the rows into a valid one, 0 for an empty list.
    const int shown = std::max(1, int(inner.height() / row));
    int top = std::clamp(look.top_row, 0, std::max(0, int(look.rows.size()) - 1));
    auto chosen = std::find(look.chosen.begin(), look.chosen.end(), true);
    const int first_chosen = chosen == look.chosen.end() ? top : int(chosen - look.chosen.begin());
    if (first_chosen < top || first_chosen >= top + shown)
        top = first_chosen;
    return top;
}

// The lines of the value in the box (layout space: y down from the box's top), aligned as the
// field says: 0 left, 1 centred, 2 right.
std::vector<PlacedLine> lay_out(const ProgramFont& font, const FieldLook& look, const Rect& inner, double size) {
    std::vector<PlacedLine> lines;
    if (look.list) {
        const double row = (font.ascender() - font.descender()) * size;
        // Rows are laid out to the last one, even below the box, where the clip set in
        // draw_text_field cuts them off. lines.size() is the row's position among those placed,
        // read before the new line is added.
        for (std::size_t i = static_cast<std::size_t>(first_row(look, inner, row)); i < look.rows.size(); ++i)
            lines.push_back(
                {one_line(look.rows[i]), {inner.x0, inner.y0 + row * double(lines.size()) + font.ascender() * size}});
    } else if (look.multiline) {
        lines = fill_box(font, inner, look.value, size, Align::left).lines;
    } else {
        // Centres the line's full height, then goes down by the ascender; the descender is
        // negative. With ascender 0.9, descender -0.3, size 10 and an inner box from y 2 with
        // height 16, this is 2 + (16 - 12) / 2 + 9 = 13.
        const double baseline =
            inner.y0 + (inner.height() - (font.ascender() - font.descender()) * size) / 2 + font.ascender() * size;
        lines.push_back({one_line(look.value), {inner.x0, baseline}});
    }
    for (PlacedLine& line : lines) {
        const double room = inner.width() - font.advance(line.text, size);
        line.origin.x += look.quadding == 1 ? room / 2 : look.quadding == 2 ? room : 0;
    }
    return lines;
}

// A size of 0 asks for the largest that fits: the inner height, or less for a long value on one line.
double fitting_size(const ProgramFont& font, const FieldLook& look, const Rect& inner) {
    if (look.size > 0)
        return look.size;
    // The box height gives no size when several lines share it, so these get a fixed 12.
    if (look.multiline || look.list)
        return 12;
    // With ascender minus descender 1.2, a height of 24 gives size 20. If the value is then 200
    // wide in a box of 100, the size is halved to 10, since width grows in proportion to size.
    double size = inner.height() / (font.ascender() - font.descender());
    const double width = font.advance(one_line(look.value), size);
    if (width > inner.width() && width > 0)
        size *= inner.width() / width;
    // Below 4 the text is no longer shrunk; what still does not fit is clipped.
    return std::max(4.0, size);
}

// The chosen rows of a list box, in the highlight readers use for them (form space, y up).
std::string chosen_rows(const ProgramFont& font, const FieldLook& look, const Rect& inner, double size, double h) {
    const double row = (font.ascender() - font.descender()) * size;
    std::string ops;
    const int top = first_row(look, inner, row);
    for (std::size_t i = static_cast<std::size_t>(top); i < look.chosen.size(); ++i) {
        if (!look.chosen[i])
            continue;
        // Top edge of the row in layout space. The rectangle is given by its lower edge, h - y_top
        // - row: with h 50, inner.y0 2 and rows 12 high, the second visible row has y_top 14 and
        // starts at 24. One unit more on each side covers the padding up to the border.
        const double y_top = inner.y0 + row * double(int(i) - top);
        ops += "0.6 0.75 0.85 rg\n" + pdf_number(inner.x0 - 1) + ' ' + pdf_number(h - y_top - row) + ' ' +
               pdf_number(inner.width() + 2) + ' ' + pdf_number(row) + " re f\n";
    }
    return ops;
}

void draw_text_field(pdf_page* page, pdf_annot* widget) {
    const ProgramFont font = ProgramFont::load();
    const AppearanceFont appearance = appearance_font(page->doc, font);
    const FieldLook look = look_of(widget);
    const AppearanceBox box = appearance_box(widget, look.rotation);
    const double w = box.width;
    const double h = box.height;
    // A stored width counts only when the border has a colour; otherwise the text also gets the
    // room the border would take.
    const double b = look.has_border ? look.border : 0;

    std::string ops;
    if (look.has_fill)
        ops += color_operands(look.fill) + " rg\n0 0 " + pdf_number(w) + ' ' + pdf_number(h) + " re f\n";
    // A stroke is painted half to each side of its path, so the path is inset by b / 2. In a box
    // 100 wide with b 2 it runs from 1 to 99 and the paint covers 0 to 100.
    if (b > 0)
        ops += color_operands(look.border_color) + " RG\n" + pdf_number(b) + " w\n" + pdf_number(b / 2) + ' ' +
               pdf_number(b / 2) + ' ' + pdf_number(w - b) + ' ' + pdf_number(h - b) + " re S\n";
    const double pad = b + 1;
    // In a box smaller than its padding, max keeps the far edges from passing the near ones; inner
    // then has size 0 instead of being inverted.
    const Rect inner{pad, pad, std::max(pad, w - pad), std::max(pad, h - pad)};
    const double size = fitting_size(font, look, inner);
    // /Tx BMC to EMC marks the part that holds the field's variable text, and q to Q confines the
    // clip to it. The chosen rows are painted before the text, which would otherwise be covered.
    ops += "/Tx BMC\nq\n" + pdf_number(b) + ' ' + pdf_number(b) + ' ' + pdf_number(std::max(0.0, w - 2 * b)) + ' ' +
           pdf_number(std::max(0.0, h - 2 * b)) + " re W n\n";
    if (look.list)
        ops += chosen_rows(font, look, inner, size, h);
    ops +=
        text_operators(font, appearance.name, lay_out(font, look, inner, size), {size, look.color}, Affine::flip_y(h));
    ops += "Q\nEMC\n";

    // The resources list the font under appearance.name, the name the text operators above select
    // it by.
    auto resources = font_resources(page->doc, appearance.name, appearance.font.get());
    set_own_appearance(widget, box, ops, resources.get());
    // The field's value change marked it for MuPDF to draw; it is drawn.
    mu::call([&](fz_context* ctx) noexcept { pdf_clean_obj(ctx, pdf_annot_obj(ctx, widget)); });
}

// Poppler draws no ZapfDingbats check mark while the font carries an /Encoding.
void strip_symbol_font_encodings(pdf_annot* widget) {
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* ap = pdf_dict_get(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(AP));
        for (pdf_obj* key : {PDF_NAME(N), PDF_NAME(D)}) {
            pdf_obj* states = pdf_dict_get(ctx, ap, key);
            // An appearance is either one stream or a dictionary of streams by state, such as Off
            // and the on state; both shapes go through the same loop.
            const int count = pdf_is_stream(ctx, states) ? 1 : pdf_dict_len(ctx, states);
            for (int i = 0; i < count; ++i) {
                pdf_obj* stream = pdf_is_stream(ctx, states) ? states : pdf_dict_get_val(ctx, states, i);
                pdf_obj* fonts = pdf_dict_getp(ctx, stream, "Resources/Font");
                for (int f = 0, n = pdf_dict_len(ctx, fonts); f < n; ++f) {
                    pdf_obj* font = pdf_dict_get_val(ctx, fonts, f);
                    if (!strcmp(pdf_dict_get_name(ctx, font, PDF_NAME(BaseFont)), "ZapfDingbats"))
                        pdf_dict_del(ctx, font, PDF_NAME(Encoding));
                }
            }
        }
    });
}

// Password, comb and rich text fields are left to MuPDF: draw_text_field would write a password
// readably and knows neither comb cells nor rich formatting.
bool drawn_by_us(pdf_annot* widget) {
    return mu::call([&](fz_context* ctx) noexcept {
        const int special = PDF_TX_FIELD_IS_PASSWORD | PDF_TX_FIELD_IS_COMB | PDF_TX_FIELD_IS_RICH_TEXT;
        const int type = pdf_widget_type(ctx, widget);
        return type == PDF_WIDGET_TYPE_COMBOBOX || type == PDF_WIDGET_TYPE_LISTBOX ||
               (type == PDF_WIDGET_TYPE_TEXT && (pdf_field_flags(ctx, pdf_annot_obj(ctx, widget)) & special) == 0);
    });
}

// A button that has its states drawn keeps them: a moved button looks as it did, and the group's
// own look (a radio button's label) is not lost to MuPDF's.
bool has_state_appearances(pdf_annot* widget) {
    return mu::call([&](fz_context* ctx) noexcept {
        const int type = pdf_widget_type(ctx, widget);
        pdf_obj* normal = pdf_dict_getp(ctx, pdf_annot_obj(ctx, widget), "AP/N");
        return (type == PDF_WIDGET_TYPE_CHECKBOX || type == PDF_WIDGET_TYPE_RADIOBUTTON) && pdf_is_dict(ctx, normal) &&
               pdf_dict_len(ctx, normal) > 0;
    });
}

}  // namespace

void refresh_widget_appearance(pdf_annot* widget) {
    pdf_page* page = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget); });
    if (drawn_by_us(widget)) {
        draw_text_field(page, widget);
        return;
    }
    // Clearing the object's mark without drawing keeps MuPDF from replacing these appearances. A
    // newly added check box has none yet and goes on to pdf_update_annot.
    if (has_state_appearances(widget)) {
        mu::call([&](fz_context* ctx) noexcept { pdf_clean_obj(ctx, pdf_annot_obj(ctx, widget)); });
        return;
    }
    const int changed = mu::call([&](fz_context* ctx) noexcept { return pdf_update_annot(ctx, widget); });
    const int type = mu::call([&](fz_context* ctx) noexcept { return int(pdf_widget_type(ctx, widget)); });
    // The fonts are looked at only when MuPDF reports a change, and only for the two kinds that
    // have a check mark or button symbol.
    if (changed && (type == PDF_WIDGET_TYPE_CHECKBOX || type == PDF_WIDGET_TYPE_RADIOBUTTON))
        strip_symbol_font_encodings(widget);
}

}  // namespace velumo::engine
