/*
 * Creates highlights, underlines, strike-outs and notes on a page. Both kinds of work follow one
 * path: load the page, bring the input onto it, create the annotation, set its geometry and
 * content, then let MuPDF update its appearance. The object number is read at the end, and the
 * page holder stays alive throughout because the annotation belongs to that page.
 */
#include "annotations_markup.h"

#include <string>
#include <vector>

#include "annotations_common.h"
#include "core/errors.h"
#include "engine/text/text_geometry.h"

namespace velumo::engine {

namespace {

enum pdf_annot_type markup_type(std::string_view kind) {
    if (kind == "highlight")
        return PDF_ANNOT_HIGHLIGHT;
    if (kind == "underline")
        return PDF_ANNOT_UNDERLINE;
    if (kind == "strike")
        return PDF_ANNOT_STRIKE_OUT;
    throw Failure("Bilinmeyen işaret.");
}

void update(pdf_annot* annot) {
    mu::call([&](fz_context* ctx) noexcept { pdf_update_annot(ctx, annot); });
}

}  // namespace

int mark_words(mu::Document& doc, int page_index, const Rect& rect, std::string_view kind) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    // The kind, the area and the words are all settled before the annotation is created, so a
    // failure there leaves the page without a half-made one.
    const enum pdf_annot_type type = markup_type(kind);
    const Rect on_page = clamped_to_page(page, rect);
    std::vector<Rect> boxes = words_in_rect(doc, page_index, on_page);
    if (boxes.empty())
        boxes.push_back(on_page);
    std::vector<fz_quad> quads;
    for (const Rect& box : boxes)
        quads.push_back(fz_quad_from_rect(fz_rect_of(box)));

    auto annot =
        mu::AnnotHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, type); }));
    pdf_annot* a = annot.get();
    const int n = static_cast<int>(quads.size());
    const fz_quad* q = quads.data();
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_quad_points(ctx, a, n, q); });
    update(a);
    return xref_of(a);
}

int add_note(mu::Document& doc, int page_index, Point at, std::string_view text) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    const Point point = clamped_to_page(page, at);
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_TEXT); }));
    pdf_annot* a = annot.get();
    const std::string contents(text);
    mu::call([&](fz_context* ctx) noexcept {
        // MuPDF made the icon and its pop-up at its default place; both move to the point, as they are.
        const fz_rect icon = pdf_annot_rect(ctx, a);
        const fz_rect popup = pdf_annot_popup(ctx, a);
        // The distance from the icon's present corner to the point: an icon at (10, 10) and a
        // point at (100, 50) give 90 and 40. Both rectangles move by it, so the pop-up keeps its
        // place relative to the icon.
        const float dx = float(point.x) - icon.x0;
        const float dy = float(point.y) - icon.y0;
        pdf_set_annot_rect(ctx, a, fz_translate_rect(icon, dx, dy));
        pdf_set_annot_popup(ctx, a, fz_translate_rect(popup, dx, dy));
        pdf_set_annot_icon_name(ctx, a, "Note");
        pdf_set_annot_contents(ctx, a, contents.c_str());
    });
    update(a);
    return xref_of(a);
}

}  // namespace velumo::engine
