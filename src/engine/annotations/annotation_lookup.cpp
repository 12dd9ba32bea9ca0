/*
 * Searches a page's annotations or its form-field widgets, which MuPDF keeps as two separate
 * linked lists. One shared walk reads each entry into a small record and hands it to a test, which
 * says whether to go on. The search by point and the search by object number differ in that test
 * and in when they stop. Pointers met on the way are borrowed from the page; a match gets a
 * reference of its own before it is returned.
 */
#include "annotation_lookup.h"

namespace velumo::engine {

namespace {

enum class List { annotations, widgets };

struct Entry {
    pdf_annot* annot;
    fz_rect rect;
    int xref;
    bool widget;
};

Entry entry_of(pdf_annot* annot) {
    return mu::call([&](fz_context* ctx) noexcept {
        return Entry{annot, pdf_bound_annot(ctx, annot), pdf_to_num(ctx, pdf_annot_obj(ctx, annot)),
                     pdf_annot_type(ctx, annot) == PDF_ANNOT_WIDGET};
    });
}

// Visits the list in document order until visit returns false.
template <class Visit>
void walk(pdf_page* page, List list, Visit visit) {
    pdf_annot* annot = mu::call([&](fz_context* ctx) noexcept {
        return list == List::widgets ? pdf_first_widget(ctx, page) : pdf_first_annot(ctx, page);
    });
    while (annot) {
        const Entry entry = entry_of(annot);
        // An entry of the other kind is passed over without ending the walk.
        if (entry.widget == (list == List::widgets) && !visit(entry))
            return;
        annot = mu::call([&](fz_context* ctx) noexcept {
            return list == List::widgets ? pdf_next_widget(ctx, annot) : pdf_next_annot(ctx, annot);
        });
    }
}

mu::AnnotHolder topmost_at(pdf_page* page, List list, Point point) {
    pdf_annot* found = nullptr;
    walk(page, list, [&](const Entry& e) {
        if (Rect{e.rect.x0, e.rect.y0, e.rect.x1, e.rect.y1}.contains(point))
            found = e.annot;
        // Goes on to the end, so a later match replaces an earlier one: with the first and third
        // entries under the point, the third is returned.
        return true;
    });
    return found ? mu::AnnotHolder::keep(found) : mu::AnnotHolder();
}

mu::AnnotHolder by_xref(pdf_page* page, List list, int xref) {
    pdf_annot* found = nullptr;
    walk(page, list, [&](const Entry& e) {
        if (e.xref == xref)
            found = e.annot;
        return found == nullptr;
    });
    return found ? mu::AnnotHolder::keep(found) : mu::AnnotHolder();
}

}  // namespace

mu::AnnotHolder annot_at(pdf_page* page, Point point) { return topmost_at(page, List::annotations, point); }
mu::AnnotHolder widget_at(pdf_page* page, Point point) { return topmost_at(page, List::widgets, point); }
mu::AnnotHolder annot_by_xref(pdf_page* page, int xref) { return by_xref(page, List::annotations, xref); }
mu::AnnotHolder widget_by_xref(pdf_page* page, int xref) { return by_xref(page, List::widgets, xref); }

}  // namespace velumo::engine
