// Taking old text off a page: one pass of MuPDF's content filter that drops the glyphs under an
// area, by the rule MuPDF's text redaction uses, and leaves everything else as it was.

#include <algorithm>
#include <cmath>
#include <vector>

#include "detail/rewrite_steps.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_frame.h"
#include "mupdf/callback.h"

namespace velumo::engine {

namespace {

Rect grown_for_erase(const Rect& r, double size, const TextFrame& frame) {
    const double pad = std::max(0.8, 0.15 * size);
    const Rect f = frame.to_frame(r);
    return frame.to_page(Rect{f.x0 - pad, f.y0 - 0.45 * pad, f.x1 + pad, f.y1 + 0.35 * pad});
}

struct Erasing {
    fz_rect area;       // in the page's user space, where the filter measures glyphs
    fz_matrix to_page;  // user space to page space
    std::vector<ErasedGlyph>* erased;
};

// True when the glyph's box cannot reach the area: its origin is further from it than the box
// reaches in any direction. Most glyphs of a page are, and are let through at this cost.
bool far_from(const fz_rect& area, const fz_matrix& m, const fz_rect& bbox) {
    const float reach = std::max({std::fabs(bbox.x0), std::fabs(bbox.x1), std::fabs(bbox.y0), std::fabs(bbox.y1)});
    const float across = (std::fabs(m.a) + std::fabs(m.c)) * reach;
    const float down = (std::fabs(m.b) + std::fabs(m.d)) * reach;
    return m.e + across < area.x0 || m.e - across > area.x1 || m.f + down < area.y0 || m.f - down > area.y1;
}

// A glyph goes when its box (advance by ascender and descender), shrunk by a tenth on every side,
// touches the area: a valid, not necessarily non-empty, intersection, so that zero-width accents
// count. This is MuPDF's redaction rule; walking a redaction annotation per glyph costs a third
// of the pass, testing one rectangle nothing.
int erase_touching(fz_context* ctx, void* opaque, int* ucsbuf, int ucslen, fz_matrix trm, fz_matrix ctm, fz_rect bbox) {
    const Erasing& erasing = *static_cast<const Erasing*>(opaque);
    const fz_matrix m = fz_concat(trm, ctm);
    if (far_from(erasing.area, m, bbox))
        return 0;
    fz_rect box = fz_transform_rect(bbox, m);
    const float w = box.x1 - box.x0;
    const float h = box.y1 - box.y0;
    box = {box.x0 + w / 10, box.y0 + h / 10, box.x1 - w / 10, box.y1 - h / 10};
    if (!fz_is_valid_rect(fz_intersect_rect(box, erasing.area)))
        return 0;
    const fz_point centre =
        fz_transform_point(fz_make_point((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2), erasing.to_page);
    const mu::CallbackFailure failure = mu::run_callback([&] {
        ErasedGlyph glyph;
        glyph.centre = {centre.x, centre.y};
        for (int i = 0; i < ucslen; ++i)
            glyph.text += static_cast<char32_t>(ucsbuf[i]);
        erasing.erased->push_back(std::move(glyph));
    });
    if (failure.failed)
        mu::throw_into_mupdf(ctx, failure);
    return 1;
}

}  // namespace

std::vector<ErasedGlyph> _erase_text(pdf_page* page, const Rect& r, double size, int direction) {
    const Rect area = grown_for_erase(r.normalized(), size, TextFrame{direction}).intersected(page_bounds(page));
    std::vector<ErasedGlyph> erased;
    if (area.is_empty())
        return erased;
    mu::call([&](fz_context* ctx) noexcept {
        fz_matrix to_page;
        pdf_page_transform(ctx, page, nullptr, &to_page);
        const fz_rect in_page{float(area.x0), float(area.y0), float(area.x1), float(area.y1)};
        Erasing erasing{fz_transform_rect(in_page, fz_invert_matrix(to_page)), to_page, &erased};

        // As MuPDF's redaction filters a page: forms the page draws are filtered as copies of
        // their own, patterns and Type3 glyphs are left alone. Images and line art stay, and so
        // do all annotations (text boxes, links, other pending redactions).
        pdf_sanitize_filter_options sanitize{};
        sanitize.opaque = &erasing;
        sanitize.text_filter = erase_touching;
        pdf_filter_factory filters[2]{};
        filters[0].filter = pdf_new_sanitize_filter;
        filters[0].options = &sanitize;
        pdf_filter_options options{};
        options.instance_forms = 1;
        options.ascii = 1;
        options.filters = filters;
        pdf_filter_page_contents(ctx, page->doc, page, &options);
    });
    return erased;
}

}  // namespace velumo::engine
