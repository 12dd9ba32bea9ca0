/*
 * Converts rectangles, points, numbers and page geometry between the program's records and
 * MuPDF's, and writes annotation rectangles and appearances. Page space reaches the PDF's own
 * coordinates through the inverse of the page transform. An appearance is made in steps: the box
 * is taken from the stored rectangle, then the content and its resources are attached with the
 * box's rotation, so the rectangle has to be final before the box is read. Nothing is kept between
 * calls.
 */
#include "annotations_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/errors.h"
#include "detail/annotation_steps.h"
#include "engine/text/text_extraction.h"

namespace velumo::engine {

fz_rect fz_rect_of(const Rect& r) { return {float(r.x0), float(r.y0), float(r.x1), float(r.y1)}; }

Rect rect_of(const fz_rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

fz_point fz_point_of(const Point& p) { return {float(p.x), float(p.y)}; }

int xref_of(pdf_annot* annot) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_annot_obj(ctx, annot)); });
}

Affine page_transform(pdf_page* page) {
    const fz_matrix m = mu::call([&](fz_context* ctx) noexcept {
        fz_matrix ctm;
        pdf_page_transform(ctx, page, nullptr, &ctm);
        return ctm;
    });
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

// The value may be inherited from a parent in the page tree. Adding 360 before the second
// remainder brings negative turns into range, as C++ keeps the sign: -90 gives 270, and 450 gives
// 90.
int page_rotation(pdf_page* page) {
    const int rotate = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable_int(ctx, page->obj, PDF_NAME(Rotate)); });
    // MuPDF shows a /Rotate that is not a multiple of 90 unrotated.
    return rotate % 90 == 0 ? ((rotate % 360) + 360) % 360 : 0;
}

std::string fixed(double value, int decimals) {
    // PDF has no way to write infinity or NaN as a number.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value whose digits do not fit the buffer gives an empty text.
    std::string text(buffer, error == std::errc() ? end : buffer);
    // No "-0.00": a reader should not see a sign on nothing.
    if (text.find_first_not_of("-0.") == std::string::npos && !text.empty() && text[0] == '-')
        text.erase(0, 1);
    return text;
}

float two_decimals(double value) { return float(std::round(value * 100) / 100); }

Rect clamped_to_page(pdf_page* page, const Rect& rect) {
    // Normalised first, since a rectangle dragged up or to the left has its corners swapped.
    const Rect on_page = rect.normalized().intersected(page_bounds(page));
    if (on_page.is_empty())
        throw Failure("İşaretlenen alan sayfaya sığmıyor.");
    return on_page;
}

Point clamped_to_page(pdf_page* page, const Point& point) {
    const Rect bounds = page_bounds(page);
    return {std::clamp(point.x, bounds.x0, bounds.x1), std::clamp(point.y, bounds.y0, bounds.y1)};
}

Rect annot_rect(pdf_annot* annot) {
    return rect_of(mu::call([&](fz_context* ctx) noexcept {
        return pdf_annot_has_rect(ctx, annot) ? pdf_annot_rect(ctx, annot) : pdf_bound_annot(ctx, annot);
    }));
}

float stored_border_width(pdf_annot* annot, float missing) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* obj = pdf_annot_obj(ctx, annot);
        pdf_obj* w = pdf_dict_getp(ctx, obj, "BS/W");
        // A stored 0 is a number and is returned as such; missing stands in when neither entry
        // holds one.
        if (!pdf_is_number(ctx, w))
            w = pdf_array_get(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Border)), 2);
        return pdf_is_number(ctx, w) ? pdf_to_real(ctx, w) : missing;
    });
}

void _write_annot_rect(pdf_annot* annot, const Rect& rect) {
    const Rect r = rect.normalized();
    const fz_rect wanted = fz_rect_of(r);
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_rect(ctx, annot, wanted); });
    const Rect got = annot_rect(annot);
    // Only the size is compared. For a width of 100, 101 read back is accepted, while 103 leads to
    // writing the /Rect entry directly.
    if (std::fabs(got.width() - r.width()) <= 1.5 && std::fabs(got.height() - r.height()) <= 1.5)
        return;
    pdf_page* page = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, annot); });
    const Affine to_user = page_transform(page).inverted();
    const Point a = to_user.apply({r.x0, r.y0});
    const Point b = to_user.apply({r.x1, r.y1});
    // The page transform flips y and may turn the page, so the two corners can come out in the
    // other order.
    const Rect user = Rect{a.x, a.y, b.x, b.y}.normalized();
    const fz_rect written{two_decimals(user.x0), two_decimals(user.y0), two_decimals(user.x1), two_decimals(user.y1)};
    mu::call(
        [&](fz_context* ctx) noexcept { pdf_dict_put_rect(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Rect), written); });
}

AppearanceBox appearance_box(pdf_annot* annot, int rotation) {
    const fz_rect user = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get_rect(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Rect)); });
    const int turn = ((rotation % 360) + 360) % 360;
    AppearanceBox box{user.x1 - user.x0, user.y1 - user.y0, turn};
    // A quarter turn exchanges the sides: a 200 by 50 rectangle at 90 gives a box 50 wide and 200
    // high, which covers the rectangle once turned.
    if (turn == 90 || turn == 270)
        std::swap(box.width, box.height);
    return box;
}

void set_own_appearance(pdf_annot* annot, const AppearanceBox& box, std::string_view operators, pdf_obj* resources) {
    auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(operators.data()),
                                              operators.size());
    }));
    const fz_rect bbox{0, 0, float(box.width), float(box.height)};
    const float degrees = float(box.rotation);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_appearance(ctx, annot, "N", nullptr, fz_rotate(degrees), bbox, resources, contents.get());
    });
}

mu::ObjHolder font_resources(pdf_document* doc, std::string_view name, pdf_obj* font) {
    // A string_view need not end in a null character, which the dictionary key must.
    const std::string key(name);
    const char* k = key.c_str();
    auto resources =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, doc, 1); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* fonts = pdf_dict_put_dict(ctx, resources.get(), PDF_NAME(Font), 1);
        pdf_dict_puts(ctx, fonts, k, font);
    });
    return resources;
}

}  // namespace velumo::engine
