/*
 * Moves and deletes annotations found by object number. A move first sorts the annotation by the
 * geometry MuPDF holds for it, since that decides what has to change: the rectangle, the points,
 * the raw /Rect entry or, for ink, the whole annotation. Other than for ink, the wanted movement
 * is first limited to the page, and what is applied is the distance left after that. The caller
 * should use the returned object number from then on, because ink comes back as a new object.
 */
#include "annotations_moves.h"

#include <vector>

#include "annotation_lookup.h"
#include "annotations_common.h"
#include "annotations_shapes.h"
#include "annotations_text_box.h"
#include "core/errors.h"
#include "detail/annotation_steps.h"
#include "engine/fonts/program_font.h"
#include "engine/text/text_extraction.h"

namespace velumo::engine {

namespace {

enum class Geometry { rect, quads, vertices, line, ink, other };

// The first test that holds decides, so an annotation with an ink list counts as ink whatever else
// it has.
Geometry geometry_of(pdf_annot* annot) {
    const int kind = mu::call([&](fz_context* ctx) noexcept {
        if (pdf_annot_has_ink_list(ctx, annot))
            return int(Geometry::ink);
        if (pdf_annot_has_rect(ctx, annot))
            return int(Geometry::rect);
        if (pdf_annot_has_quad_points(ctx, annot))
            return int(Geometry::quads);
        if (pdf_annot_has_vertices(ctx, annot))
            return int(Geometry::vertices);
        if (pdf_annot_has_line(ctx, annot))
            return int(Geometry::line);
        return int(Geometry::other);
    });
    return static_cast<Geometry>(kind);
}

// Ink is moved by drawing a new annotation from the shifted strokes. The strokes, colour and width
// are read before the deletion, since the new annotation is made from them, and the number
// returned is the new one's.
int rebuild_ink(pdf_page* page, pdf_annot* annot, double dx, double dy) {
    std::vector<std::vector<Point>> strokes;
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_ink_list_count(ctx, annot); });
    for (int i = 0; i < count; ++i) {
        const int n =
            mu::call([&](fz_context* ctx) noexcept { return pdf_annot_ink_list_stroke_count(ctx, annot, i); });
        std::vector<Point>& stroke = strokes.emplace_back();
        for (int k = 0; k < n; ++k) {
            const fz_point p =
                mu::call([&](fz_context* ctx) noexcept { return pdf_annot_ink_list_stroke_vertex(ctx, annot, i, k); });
            stroke.push_back({p.x + dx, p.y + dy});
        }
    }
    struct Color {
        int n;
        float c[4];
    };
    const Color stored = mu::call([&](fz_context* ctx) noexcept {
        Color color{};
        pdf_annot_color(ctx, annot, &color.n, color.c);
        return color;
    });
    std::vector<float> color(stored.c, stored.c + stored.n);
    if (color.empty())
        color = {float(INK_COLOR[0]), float(INK_COLOR[1]), float(INK_COLOR[2])};
    // 0 stands for a missing width here, so a missing width and a stored 0 both end as INK_WIDTH
    // below.
    const float width = stored_border_width(annot, 0);

    mu::call([&](fz_context* ctx) noexcept { pdf_delete_annot(ctx, page, annot); });
    return xref_of(_ink_annot(page, strokes, color, width > 0 ? width : INK_WIDTH).get());
}

// Markup, lines and polygons have no rectangle of their own: their points move and MuPDF draws
// them again and bounds them anew.
void move_points(pdf_annot* annot, Geometry geometry, float dx, float dy) {
    const fz_matrix by = fz_translate(dx, dy);
    if (geometry == Geometry::quads) {
        std::vector<fz_quad> quads;
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_quad_point_count(ctx, annot); });
        for (int i = 0; i < n; ++i)
            quads.push_back(mu::call(
                [&](fz_context* ctx) noexcept { return fz_transform_quad(pdf_annot_quad_point(ctx, annot, i), by); }));
        const fz_quad* q = quads.data();
        mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_quad_points(ctx, annot, n, q); });
    } else if (geometry == Geometry::vertices) {
        mu::call([&](fz_context* ctx) noexcept {
            for (int i = 0, n = pdf_annot_vertex_count(ctx, annot); i < n; ++i)
                pdf_set_annot_vertex(ctx, annot, i, fz_transform_point(pdf_annot_vertex(ctx, annot, i), by));
        });
    } else {
        // Lines come here: move_annot deals with ink, rectangles and the unknown kinds itself.
        // Both ends are read first, as MuPDF sets them together.
        mu::call([&](fz_context* ctx) noexcept {
            fz_point a, b;
            pdf_annot_line(ctx, annot, &a, &b);
            pdf_set_annot_line(ctx, annot, fz_transform_point(a, by), fz_transform_point(b, by));
        });
    }
    mu::call([&](fz_context* ctx) noexcept { pdf_update_annot(ctx, annot); });
}

// Kinds MuPDF knows no geometry for: their rectangle moves in PDF user space.
void move_rect_entry(pdf_page* page, pdf_annot* annot, double dx, double dy) {
    const Affine to_user = page_transform(page).inverted();
    // Mapping two points and subtracting leaves out the transform's own offset. On an unrotated
    // page 800 high, (0, 0) maps to (0, 800) and (10, 20) to (10, 780), so the move is 10 and -20.
    const Point o = to_user.apply({0, 0});
    const Point d = to_user.apply({dx, dy});
    const float ux = float(d.x - o.x);
    const float uy = float(d.y - o.y);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* obj = pdf_annot_obj(ctx, annot);
        pdf_dict_put_rect(ctx, obj, PDF_NAME(Rect),
                          fz_translate_rect(pdf_dict_get_rect(ctx, obj, PDF_NAME(Rect)), ux, uy));
    });
}

}  // namespace

// Moves the rectangle whole, keeping its size. In bounds from 0 to 600, one that would span 550 to
// 650 is pushed back to 500 to 600. The right and bottom edges are settled last, so one wider than
// the bounds ends flush at the right and sticks out at the left.
Rect shift_rect(const Rect& r, double dx, double dy, const Rect& bounds) {
    Rect moved{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    auto shift = [&](double x, double y) { moved = {moved.x0 + x, moved.y0 + y, moved.x1 + x, moved.y1 + y}; };
    if (moved.x0 < bounds.x0)
        shift(bounds.x0 - moved.x0, 0);
    if (moved.y0 < bounds.y0)
        shift(0, bounds.y0 - moved.y0);
    if (moved.x1 > bounds.x1)
        shift(bounds.x1 - moved.x1, 0);
    if (moved.y1 > bounds.y1)
        shift(0, bounds.y1 - moved.y1);
    return moved;
}

int move_annot(mu::Document& doc, int page_index, int xref, double dx, double dy) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto annot = annot_by_xref(page, xref);
    pdf_annot* a = annot.get();
    if (!a)
        throw Failure("Nesne bulunamadı.");
    const Geometry geometry = geometry_of(a);
    if (geometry == Geometry::ink)
        return rebuild_ink(page, a, dx, dy);

    const bool text_box =
        mu::call([&](fz_context* ctx) noexcept { return pdf_annot_type(ctx, a); }) == PDF_ANNOT_FREE_TEXT;
    // Called before anything is written, so a failure here leaves the box where it was.
    if (text_box)
        require_font();
    const Rect from = annot_rect(a);
    const Rect to = shift_rect(from, dx, dy, page_bounds(page));
    switch (geometry) {
    case Geometry::rect:
        _write_annot_rect(a, to);
        if (text_box)
            _redraw_text_box(page, a);
        break;
    case Geometry::other:
        move_rect_entry(page, a, to.x0 - from.x0, to.y0 - from.y0);
        break;
    default:
        move_points(a, geometry, float(to.x0 - from.x0), float(to.y0 - from.y0));
        break;
    }
    return xref;
}

// Widgets are not searched, so a form field's number fails here as not found.
void delete_annot(mu::Document& doc, int page_index, int xref) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto annot = annot_by_xref(page, xref);
    pdf_annot* a = annot.get();
    if (!a)
        throw Failure("Seçili öğe bulunamadı.");
    mu::call([&](fz_context* ctx) noexcept { pdf_delete_annot(ctx, page, a); });
}

}  // namespace velumo::engine
