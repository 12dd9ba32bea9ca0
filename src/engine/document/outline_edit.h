#pragma once
// Editing the outline (bookmarks) in place: the entries an edit does not touch keep everything
// they have, their target (a page, a named destination, a web address), view, colour, style and
// open state.

#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// Appends a top-level entry with `title` that leads to page `page_number` (from 1) at the end of
// the outline. Throws Failure for a page outside the document, mu::Error.
void add_outline_entry(mu::Document& doc, const std::string& title, int page_number);

// Removes the entry at `index` in read_outline's order. The entries nested under it stay: under
// the entry before it on its level when there is one, keeping their levels; otherwise in its
// place, one level up. Throws Failure("Yer imi bulunamadı.") when there is no such entry, and
// mu::Error (an outline that loops, say).
void remove_outline_entry(mu::Document& doc, int index);

}  // namespace velumo::engine
