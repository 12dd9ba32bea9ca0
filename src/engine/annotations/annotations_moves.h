#pragma once
// Moving and deleting annotations found by page (counted from 0) and object number (xref). Page
// space throughout. Each throws Failure with the user's message and mu::Error when MuPDF fails;
// run inside the session's mutate.

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// r moved by (dx, dy), then pushed back inside bounds: first at the left and top edges, then at
// the right and bottom ones. Never resized: a rectangle larger than bounds ends at their right or
// bottom edge.
Rect shift_rect(const Rect& r, double dx, double dy, const Rect& bounds);

// Moves the annotation xref by (dx, dy) and returns its object number afterwards:
// - ink is rebuilt as a new annotation (a new xref) with every point shifted, unclamped, keeping
//   its colour and width;
// - every other kind is kept on the page with shift_rect; a text box is redrawn in the program
//   font, a stamp keeps its image, and markup, lines and polygons take their points along.
// Fails with "Nesne bulunamadı." when the page has no such annotation, and with "Türkçe yazı tipi
// bulunamadı." for a text box when the program font is missing.
int move_annot(mu::Document& doc, int page, int xref, double dx, double dy);

// Fails with "Seçili öğe bulunamadı." when the page has no such annotation.
void delete_annot(mu::Document& doc, int page, int xref);

}  // namespace velumo::engine
