#pragma once
// Page operations on an open document. Pages are zero-based indexes; rectangles are page-space
// points (origin at the displayed page's top left, y down, rotation and crop box applied).
// Each throws Failure with the user's message (a page index outside the document gives
// "Sayfa {number} bu belgede yok.") and mu::Error when MuPDF fails; run them inside the session's
// mutate, which restores the document when they throw.

#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// Adds delta (a multiple of 90) to each listed page's displayed rotation, taken into 0-359.
void rotate_pages(mu::Document& doc, const std::vector<int>& indexes, int delta);

// Deletes the listed pages (repeats ignored); at least one page must stay. Nothing of a deleted
// page stays reachable: its content, its fields, the bookmarks, links and named destinations that
// led to it and its part of the structure tree go; the rest of the document stays.
void delete_pages(mu::Document& doc, const std::vector<int>& indexes);

// Inserts an empty page after index, as wide and high as that page's media box, unrotated.
void insert_blank_after(mu::Document& doc, int index);

// Inserts an independent copy of the page at index directly after it.
void duplicate_page(mu::Document& doc, int index);

// Rebuilds the page sequence so that new position k holds old page order[k]; order must hold
// every index exactly once.
void reorder_pages(mu::Document& doc, const std::vector<int>& order);

// Sets the page's crop box to rect (page space) mapped into the unrotated page and clipped to
// the media box; fails when less than 8 × 8 pt remain.
void crop_page(mu::Document& doc, int index, const Rect& rect);

}  // namespace velumo::engine
