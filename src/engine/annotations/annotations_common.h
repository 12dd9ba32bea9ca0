#pragma once
// What the annotation and form operations share: conversions between the engine's records and
// MuPDF's, setting a rectangle reliably, and appearance streams of our own. Rectangles are page
// space (points, origin top-left of the displayed page, y down) unless a name says otherwise.
// Everything throws mu::Error when MuPDF fails.

#include <string>
#include <string_view>

#include "core/geometry.h"
#include "engine/base/affine.h"
#include "mupdf/holders.h"

namespace velumo::engine {

fz_rect fz_rect_of(const Rect& r);
Rect rect_of(const fz_rect& r);
fz_point fz_point_of(const Point& p);

// MuPDF's object number of the annotation or widget: how the window finds it again.
int xref_of(pdf_annot* annot);

// The page's transform from PDF user space into page space.
Affine page_transform(pdf_page* page);
// The page's /Rotate as 0, 90, 180 or 270.
int page_rotation(pdf_page* page);

// A number with exactly `decimals` decimals, whatever the locale: fixed(14, 2) is "14.00".
std::string fixed(double value, int decimals);
// The number rounded to two decimals, for PDF numbers written with two.
float two_decimals(double value);

// What of the rectangle (normalised) lies on the page: nothing an annotation or field is written
// with lies off its page. Throws Failure("İşaretlenen alan sayfaya sığmıyor.") when nothing does.
Rect clamped_to_page(pdf_page* page, const Rect& rect);
// The point moved onto the page's nearest edge when it lies off it.
Point clamped_to_page(pdf_page* page, const Point& point);

// The annotation's rectangle in page space: its own rectangle for the kinds that have one, the
// bounds of its drawing for the others (markup, ink, lines).
Rect annot_rect(pdf_annot* annot);

// The border width as stored (/BS /W, else the third entry of /Border), or `missing`.
float stored_border_width(pdf_annot* annot, float missing);

// The box an appearance of our own is drawn in: the annotation's rectangle turned by `rotation`
// (degrees, a multiple of 90) so that content drawn upright in the box shows turned by it.
struct AppearanceBox {
    double width = 0;
    double height = 0;
    int rotation = 0;
};
AppearanceBox appearance_box(pdf_annot* annot, int rotation);

// Replaces the normal appearance with a form XObject of our own: /BBox [0 0 width height] (form
// space, y up), /Matrix turning it by the box's rotation, `operators` as its content and
// `resources` (may be null) as its resources. MuPDF then counts the appearance as up to date and
// leaves it alone until the annotation is changed through its API again.
void set_own_appearance(pdf_annot* annot, const AppearanceBox& box, std::string_view operators, pdf_obj* resources);

// A new dictionary << /Font << /name font >> >> for an appearance's resources.
mu::ObjHolder font_resources(pdf_document* doc, std::string_view name, pdf_obj* font);

}  // namespace velumo::engine
