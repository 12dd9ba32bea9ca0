/*
 * Checks the lookup of annotations by point and by object number on one blank page. Two
 * overlapping squares and a form field are added through MuPDF, then the annotation and widget
 * functions are asked for the same places and numbers. Each family must find its own kind and give
 * an empty holder for the other.
 */
#include <gtest/gtest.h>

#include "engine/annotations/annotation_lookup.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Lookups are compared by object number, so it does not matter whether they return the same
// holder.
int xref_of(const mu::AnnotHolder& annot) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_annot_obj(ctx, annot.get())); });
}

mu::AnnotHolder add(pdf_page* page, enum pdf_annot_type type, Rect r) {
    auto annot =
        mu::AnnotHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, type); }));
    const fz_rect rect{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_rect(ctx, annot.get(), rect); });
    return annot;
}

TEST(AnnotationLookup, TopmostByPointAndFirstByXrefWidgetsApart) {
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    auto lower = add(page.get(), PDF_ANNOT_SQUARE, {100, 100, 300, 300});
    auto upper = add(page.get(), PDF_ANNOT_SQUARE, {200, 200, 400, 400});
    auto widget = add(page.get(), PDF_ANNOT_WIDGET, {250, 250, 350, 270});

    // (250, 260) lies in both squares and in the widget. The square added last wins and the widget
    // is passed over.
    EXPECT_EQ(xref_of(annot_at(page.get(), {250, 260})), xref_of(upper));
    EXPECT_EQ(xref_of(annot_at(page.get(), {150, 150})), xref_of(lower));
    EXPECT_FALSE(annot_at(page.get(), {50, 50}));
    EXPECT_EQ(xref_of(widget_at(page.get(), {260, 260})), xref_of(widget));
    EXPECT_FALSE(widget_at(page.get(), {150, 150}));

    EXPECT_EQ(xref_of(annot_by_xref(page.get(), xref_of(lower))), xref_of(lower));
    // The number exists on the page but belongs to the other family, so it counts as not found.
    EXPECT_FALSE(annot_by_xref(page.get(), xref_of(widget)));
    EXPECT_EQ(xref_of(widget_by_xref(page.get(), xref_of(widget))), xref_of(widget));
    EXPECT_FALSE(widget_by_xref(page.get(), xref_of(upper)));
    EXPECT_FALSE(annot_by_xref(page.get(), 99999));
}

}  // namespace
}  // namespace velumo::engine
