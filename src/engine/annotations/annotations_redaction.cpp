/*
 * Marks the clamped rectangle with a temporary Redact annotation and applies that mark at once, so
 * nothing is left pending on the page.
 */
#include "annotations_redaction.h"

#include "annotations_common.h"
#include "detail/redaction_scope.h"
#include "engine/images/images_under.h"

namespace velumo::engine {

void redact_rect(mu::Document& doc, int page_index, const Rect& rect) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    const fz_rect r = fz_rect_of(clamped_to_page(page, rect));
    // Runs before the mark is created, so a failure here leaves no Redact annotation behind.
    check_images_under(doc, page_index, r);  // their pixels under the area are changed: each is decoded whole
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_REDACT); }));
    pdf_annot* a = annot.get();
    pdf_redact_options options{};
    options.black_boxes = 1;  // MuPDF paints them black
    options.image_method = PDF_REDACT_IMAGE_PIXELS;
    options.line_art = PDF_REDACT_LINE_ART_REMOVE_IF_COVERED;
    options.text = PDF_REDACT_TEXT_REMOVE;
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_rect(ctx, a, r); });
    // MuPDF deletes the annotation during this call, so nothing may read or change it afterwards.
    apply_redaction(page, a, options, Spare::other_redactions);
}

}  // namespace velumo::engine
