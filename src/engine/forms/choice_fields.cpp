// Radio groups and combo boxes made by the program.

#include <set>

#include "core/errors.h"
#include "detail/field_steps.h"
#include "engine/annotations/annotations_common.h"
#include "engine/fonts/appearance_font.h"
#include "engine/fonts/text_writer.h"
#include "engine/text/text_geometry.h"
#include "forms.h"
#include "forms_appearance.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

constexpr double BUTTON = 12;      // the circle's diameter
constexpr double LABEL_SIZE = 10;  // its option's text
// A button's widget is 14 high (BUTTON + 2), so 18 from top to top leaves 4 between neighbours.
constexpr double ROW = 18;         // from one button's top to the next
constexpr double GAP = 4;          // between the circle and the text
constexpr double COMBO_SIZE = 11;
constexpr Rgb BORDER{0.2, 0.25, 0.35};

// A radio option is also the name of its button's on state, hence the refusals: "Off" is the state
// of an unselected button, and two buttons with one name would light together. `least` is 2 for a
// radio group and 1 for a combo box.
void check_options(const std::vector<std::string>& options, std::size_t least) {
    if (options.size() < least)
        throw Failure(least > 1 ? "Seçenek grubu için en az iki seçenek yazın."
                                : "Liste için en az bir seçenek yazın.");
    std::set<std::string> seen;
    for (const std::string& option : options) {
        if (option.empty())
            throw Failure("Boş seçenek olamaz.");
        if (option == "Off")
            throw Failure("\"Off\" seçenek adı olarak kullanılamaz.");
        if (!seen.insert(option).second)
            throw Failure("Seçenekler birbirinden farklı olmalı.");
    }
}

// A circle of radius r around (cx, cy) as four Bézier arcs (form space).
std::string circle(double cx, double cy, double r) {
    // The usual control distance for drawing a quarter circle as one cubic curve: with r = 5.5, k
    // is about 3.04. Each arc starts where the one before ended, and the path is left unpainted,
    // so the caller adds "f" or "S".
    const double k = 0.5523 * r;
    auto p = [](double x, double y) { return pdf_number(x) + ' ' + pdf_number(y) + ' '; };
    return p(cx + r, cy) + "m\n" + p(cx + r, cy + k) + p(cx + k, cy + r) + p(cx, cy + r) + "c\n" + p(cx - k, cy + r) +
           p(cx - r, cy + k) + p(cx - r, cy) + "c\n" + p(cx - r, cy - k) + p(cx - k, cy - r) + p(cx, cy - r) + "c\n" +
           p(cx + k, cy - r) + p(cx + r, cy - k) + p(cx + r, cy) + "c\n";
}

// One button's two looks: its circle, filled when on, and its option's text beside it.
void draw_radio_button(pdf_annot* widget, const std::string& option, int rotation) {
    pdf_document* doc = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget)->doc; });
    const ProgramFont font = ProgramFont::load();
    const AppearanceFont appearance = appearance_font(doc, font);
    const AppearanceBox box = appearance_box(widget, rotation);
    const double cy = box.height / 2;
    const double cx = BUTTON / 2;
    // Centres the span from ascender to descender on the circle's middle, the descender counting
    // as negative: in a box 14 high with 0.9 and -0.2, the baseline lies 7 + 3.5 = 10.5 from the
    // top. flip_y below turns that into form space, where y grows upwards.
    const double baseline_from_top = box.height / 2 + (font.ascender() + font.descender()) * LABEL_SIZE / 2;
    const std::string label = text_operators(font, appearance.name, {{option, {BUTTON + GAP, baseline_from_top}}},
                                             {LABEL_SIZE, {0, 0, 0}}, Affine::flip_y(box.height));
    // The outline is 1 wide and centred on its path, so a radius of 5.5 keeps its outer edge at 6,
    // within BUTTON. The circle is written twice because "f" uses the path up before "S" could
    // stroke it.
    const std::string off = "1 g\n" + circle(cx, cy, BUTTON / 2 - 0.5) + "f\n0.1 G\n1 w\n" +
                            circle(cx, cy, BUTTON / 2 - 0.5) + "S\n" + label;
    // The on look is the off look with a black dot of radius 3 painted last.
    const std::string on = off + "0 g\n" + circle(cx, cy, BUTTON / 4) + "f\n";
    auto resources = font_resources(doc, appearance.name, appearance.font.get());
    const fz_rect bbox{0, 0, float(box.width), float(box.height)};
    const fz_matrix turn = fz_rotate(float(box.rotation));
    // These state names are what set_button_state later looks up in /AP/N: the option for on,
    // "Off" for the rest.
    for (const auto& [state, operators] : {std::pair{option.c_str(), &on}, std::pair{"Off", &off}}) {
        const std::string& ops = *operators;
        auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(ops.data()), ops.size());
        }));
        const char* s = state;
        mu::call([&](fz_context* ctx) noexcept {
            pdf_set_annot_appearance(ctx, widget, "N", s, turn, bbox, resources.get(), contents.get());
        });
    }
}

}  // namespace

int add_radio_group(mu::Document& document, int page_index, Point point, std::string_view name,
                    const std::vector<std::string>& options) {
    mu::PageHolder held = document.load_page(page_index);
    pdf_page* page = held.get();
    // Checked before anything is added, so refused options leave the form as it was.
    check_options(options, 2);
    const ProgramFont font = ProgramFont::load();
    double width = 0;
    for (const std::string& option : options)
        width = std::max(width, BUTTON + GAP + font.advance(option, LABEL_SIZE) + 2);
    // The last row needs no space below it: three options take 18 * 2 + 12 + 2 = 50.
    const double height = ROW * double(options.size() - 1) + BUTTON + 2;
    // The whole group fits on the page, pushed back from its edges like a check box.
    const Rect group = place_rect(page_bounds(page), point, point, width, height);
    pdf_document* doc = page->doc;
    const std::string field_name(name);
    // An indirect object, because the buttons' /Parent entries and the form's /Fields must point
    // at the same dictionary. It holds the name, value and flags; the buttons carry no /T, which
    // is how _widgets_of knows them as its widgets.
    auto field =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, doc, 6); }));
    pdf_obj* f = field.get();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put(ctx, f, PDF_NAME(FT), PDF_NAME(Btn));
        pdf_dict_put_int(ctx, f, PDF_NAME(Ff), PDF_BTN_FIELD_IS_RADIO | PDF_BTN_FIELD_IS_NO_TOGGLE_TO_OFF);
        pdf_dict_put_text_string(ctx, f, PDF_NAME(T), field_name.c_str());
        pdf_dict_put(ctx, f, PDF_NAME(V), PDF_NAME(Off));
        pdf_dict_put_array(ctx, f, PDF_NAME(Kids), int(options.size()));
    });
    const int rotation = page_rotation(page);
    int first = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Rect row{group.x0, group.y0 + ROW * double(i), group.x0 + width, group.y0 + ROW * double(i) + BUTTON + 2};
        auto widget = mu::AnnotHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_WIDGET); }));
        pdf_annot* w = widget.get();
        const fz_rect r = fz_rect_of(row);
        mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* obj = pdf_annot_obj(ctx, w);
            pdf_set_annot_rect(ctx, w, r);
            pdf_dict_put(ctx, obj, PDF_NAME(Parent), f);
            pdf_dict_put(ctx, obj, PDF_NAME(AS), PDF_NAME(Off));
            pdf_obj* mk = pdf_dict_put_dict(ctx, obj, PDF_NAME(MK), 2);
            // For readers that draw the mark themselves: "l" is the filled circle in ZapfDingbats.
            pdf_dict_put_text_string(ctx, mk, PDF_NAME(CA), "l");
            if (rotation != 0)
                pdf_dict_put_int(ctx, mk, PDF_NAME(R), rotation);
            pdf_array_push(ctx, pdf_dict_get(ctx, f, PDF_NAME(Kids)), obj);
        });
        draw_radio_button(w, options[i], rotation);
        // Writing to the widget marked it as changed, and MuPDF redraws changed widgets; clearing
        // the mark keeps the look drawn above.
        mu::call([&](fz_context* ctx) noexcept { pdf_clean_obj(ctx, pdf_annot_obj(ctx, w)); });
        if (i == 0)
            first = xref_of(w);
    }
    pdf_obj* fields = form_fields(doc);
    // The parent alone is listed, and its buttons are reached through /Kids.
    mu::call([&](fz_context* ctx) noexcept { pdf_array_push(ctx, fields, f); });
    return first;
}

int add_combo_box(mu::Document& doc, int page_index, const Rect& rect, std::string_view name,
                  const std::vector<std::string>& options) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    check_options(options, 1);
    auto widget = _new_field(page, rect.normalized(), name,
                             {PDF_NAME(Ch), _program_font_appearance(page->doc, COMBO_SIZE), BORDER, true});
    pdf_annot* w = widget.get();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* obj = pdf_annot_obj(ctx, w);
        // Without this flag a choice field is a list box. The edit flag is left out, so
        // set_choices accepts nothing beyond the options.
        pdf_dict_put_int(ctx, obj, PDF_NAME(Ff), PDF_CH_FIELD_IS_COMBO);
        pdf_obj* opt = pdf_dict_put_array(ctx, obj, PDF_NAME(Opt), int(options.size()));
        // Plain strings, not pairs, so an option's export value and display text are the same.
        for (const std::string& option : options)
            pdf_array_push_text_string(ctx, opt, option.c_str());
    });
    refresh_widget_appearance(w);
    return xref_of(w);
}

}  // namespace velumo::engine
