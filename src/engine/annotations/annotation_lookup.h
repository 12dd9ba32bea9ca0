#pragma once
// Finding a page's annotations and form-field widgets by point or by object number. Points are
// page space. Each function returns a held reference, or an empty holder when nothing matches.
// Throw mu::Error only when MuPDF cannot read the page's annotations.

#include "core/geometry.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// The topmost (last in the page's list) annotation, widgets excluded, whose rectangle holds the point.
mu::AnnotHolder annot_at(pdf_page* page, Point point);
// The topmost form-field widget whose rectangle holds the point.
mu::AnnotHolder widget_at(pdf_page* page, Point point);
// The first annotation (widgets excluded) or widget whose object number is xref.
mu::AnnotHolder annot_by_xref(pdf_page* page, int xref);
mu::AnnotHolder widget_by_xref(pdf_page* page, int xref);

}  // namespace velumo::engine
