/*
 * Creates Square and Ink annotations and hands back their object numbers. Both kinds follow one
 * order: create the annotation, give it its geometry, colour and border width, then let MuPDF
 * build the appearance. The rectangle is clamped to the page first, while ink points are passed on
 * as given. Single-stroke ink goes through the same multi-stroke builder that the annotation layer
 * shares.
 */
#include "annotations_shapes.h"

#include "annotations_common.h"
#include "core/errors.h"
#include "detail/annotation_steps.h"

namespace velumo::engine {

namespace {

std::vector<float> components(const Rgb& color) { return {float(color[0]), float(color[1]), float(color[2])}; }

}  // namespace

int add_rect_annot(mu::Document& doc, int page_index, const Rect& rect) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_SQUARE); }));
    pdf_annot* a = annot.get();
    const fz_rect r = fz_rect_of(clamped_to_page(page, rect));
    const std::vector<float> color = components(RECT_COLOR);
    const float* c = color.data();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_rect(ctx, a, r);
        pdf_set_annot_color(ctx, a, 3, c);
        pdf_set_annot_border_width(ctx, a, float(RECT_WIDTH));
        // Has to come last: the appearance is generated from the rectangle, colour and width set
        // above.
        pdf_update_annot(ctx, a);
    });
    return xref_of(a);
}

int add_ink(mu::Document& doc, int page_index, const std::vector<Point>& points) {
    if (points.size() < 2)
        throw Failure("Çizgi çok kısa.");
    mu::PageHolder page = doc.load_page(page_index);
    // The points become a list of one stroke. The temporary holder lives until the end of this
    // statement, so the number is read while the annotation is still held.
    return xref_of(_ink_annot(page.get(), {points}, components(INK_COLOR), INK_WIDTH).get());
}

mu::AnnotHolder _ink_annot(pdf_page* page, const std::vector<std::vector<Point>>& strokes,
                           const std::vector<float>& color, double width) {
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_INK); }));
    pdf_annot* a = annot.get();
    // Each stroke is added as its own list, so strokes of 3 and 2 points stay two separate lines
    // instead of one line through 5 points.
    for (const auto& stroke : strokes) {
        std::vector<fz_point> vertices;
        for (const Point& p : stroke)
            vertices.push_back(fz_point_of(p));
        // Vector work stays outside the lambda, which is noexcept: an exception thrown inside it
        // would end the program.
        const int n = static_cast<int>(vertices.size());
        fz_point* v = vertices.data();
        mu::call([&](fz_context* ctx) noexcept { pdf_add_annot_ink_list(ctx, a, n, v); });
    }
    const int n = static_cast<int>(color.size());
    const float* c = color.data();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_color(ctx, a, n, c);
        pdf_set_annot_border_width(ctx, a, float(width));
        pdf_update_annot(ctx, a);
    });
    return annot;
}

}  // namespace velumo::engine
