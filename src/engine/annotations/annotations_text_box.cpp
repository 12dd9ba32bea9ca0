#include "annotations_text_box.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "annotation_lookup.h"
#include "annotations_common.h"
#include "core/errors.h"
#include "detail/annotation_steps.h"
#include "engine/fonts/appearance_font.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_layout.h"
#include "engine/fonts/text_writer.h"

namespace velumo::engine {

namespace {

const char* const NO_TEXT_BOX = "Yazı kutusu bulunamadı.";
// The size of a text box that stores none, as the editor assumes.
constexpr double FALLBACK_SIZE = 14;

std::string_view without_blanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal number with blanks around it allowed; nothing for anything else.
std::optional<double> decimal(std::string_view text) {
    const std::string_view digits = without_blanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The default appearance names the registered font, the size and the colour, for readers that
// draw the box themselves.
void set_default_appearance(pdf_annot* annot, const std::string& font_name, double size, const Rgb& color) {
    const float rgb[3] = {float(color[0]), float(color[1]), float(color[2])};
    const char* name = font_name.c_str();
    mu::call(
        [&](fz_context* ctx) noexcept { pdf_set_annot_default_appearance(ctx, annot, name, float(size), 3, rgb); });
}

void set_editing_state(pdf_annot* annot, std::string_view text, double size, const Rgb& color) {
    const std::string contents(text);
    const std::string title = fixed(size, 2);
    const std::string subject = _color_text(color);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_contents(ctx, annot, contents.c_str());
        pdf_set_annot_author(ctx, annot, title.c_str());
        pdf_dict_puts_drop(ctx, pdf_annot_obj(ctx, annot), "Subj", pdf_new_text_string(ctx, subject.c_str()));
    });
}

// The text laid out from the top-left of the box, in the appearance copy of the program font
// (appearance_font.h). MuPDF turns a FreeText of
// a turned page with /Rotate; the appearance is turned the same way, so the text reads upright.
// A box too short for its text grows downwards on the page until every line shows: the appearance
// clips to the box, and text the user typed must never vanish.
void draw(pdf_page* page, pdf_annot* annot, std::string_view text, double size, const Rgb& color) {
    const ProgramFont font = ProgramFont::load();
    const AppearanceFont appearance = appearance_font(page->doc, font);
    set_default_appearance(annot, appearance.name, size, color);

    const int rotation = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get_int(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Rotate)); });
    AppearanceBox box = appearance_box(annot, rotation);
    BoxLayout layout = fill_box(font, Rect{0, 0, box.width, box.height}, text, size, Align::left);
    if (layout.height_left < 0) {
        Rect on_page = annot_rect(annot);
        // The written rectangle is rounded to two decimals; a little more keeps the last line in.
        on_page.y1 += -layout.height_left + 0.02;
        _write_annot_rect(annot, on_page);
        box = appearance_box(annot, rotation);
        layout = fill_box(font, Rect{0, 0, box.width, box.height}, text, size, Align::left);
    }
    const std::string operators =
        text_operators(font, appearance.name, layout.lines, {size, color}, Affine::flip_y(box.height));
    auto resources = font_resources(page->doc, appearance.name, appearance.font.get());
    set_own_appearance(annot, box, operators, resources.get());
}

}  // namespace

std::string _color_text(const Rgb& color) {
    return fixed(color[0], 4) + ',' + fixed(color[1], 4) + ',' + fixed(color[2], 4);
}

Rgb _color_from_text(std::string_view text) {
    std::vector<double> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<double> value = decimal(text.substr(0, comma));
        if (!value)
            return {0, 0, 0};
        parts.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (parts.size() != 3)
        return {0, 0, 0};
    return {parts[0], parts[1], parts[2]};
}

TextBoxStyle stored_text_box_style(pdf_annot* annot) {
    const std::string title = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_author(ctx, annot); });
    const std::string subject = mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_text_string(ctx, pdf_dict_gets(ctx, pdf_annot_obj(ctx, annot), "Subj"));
    });
    return {decimal(title).value_or(FALLBACK_SIZE), _color_from_text(subject)};
}

std::optional<TextBoxStyle> stored_text_box_style(const mu::Document& doc, int page, int xref) {
    return _read_found(
        doc, page, [&](pdf_page* p) { return annot_by_xref(p, xref); },
        [](pdf_annot* annot) { return stored_text_box_style(annot); });
}

int add_movable_text(mu::Document& doc, int page_index, const Rect& rect, std::string_view text, double size,
                     const Rgb& color) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    require_font();
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_FREE_TEXT); }));
    pdf_annot* a = annot.get();
    _write_annot_rect(a, clamped_to_page(page, rect));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_border_width(ctx, a, 0);
        pdf_set_annot_quadding(ctx, a, 0);
    });
    set_editing_state(a, text, size, color);
    draw(page, a, text, size, color);
    return xref_of(a);
}

void update_movable_text(mu::Document& doc, int page_index, int xref, std::string_view text, double size,
                         const Rgb& color) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto annot = annot_by_xref(page, xref);
    pdf_annot* a = annot.get();
    if (!a || mu::call([&](fz_context* ctx) noexcept { return pdf_annot_type(ctx, a); }) != PDF_ANNOT_FREE_TEXT)
        throw Failure(NO_TEXT_BOX);
    require_font();
    set_editing_state(a, text, size, color);
    draw(page, a, text, size, color);
}

void _redraw_text_box(pdf_page* page, pdf_annot* annot) {
    struct Stored {
        const char* contents;
        float size;
    };
    const Stored stored = mu::call([&](fz_context* ctx) noexcept {
        const char* font = nullptr;
        float size = 0;
        int n = 0;
        float color[4];
        pdf_annot_default_appearance(ctx, annot, &font, &size, &n, color);
        return Stored{pdf_annot_contents(ctx, annot), size};
    });
    const std::string text = stored.contents ? stored.contents : "";
    draw(page, annot, text, stored.size > 0 ? stored.size : FALLBACK_SIZE, stored_text_box_style(annot).color);
}

}  // namespace velumo::engine
