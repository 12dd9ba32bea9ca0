#pragma once
// Copying a page within its document, for duplicating pages and for extracting a page twice.

#include "mupdf/document.h"

namespace velumo::engine {

// Inserts an independent copy of page `from` at position `at` (0..page count). The copy has its
// own page object, annotations and appearance streams; content streams and resources stay shared,
// as saving with garbage collection merges equal objects anyway. A form field's widget gets a twin under the same
// field, so both pages show one value; a field whose widget was merged into it is split into a field with widget kids
// for that. Throws mu::Error.
void copy_page(mu::Document& doc, int from, int at);

}  // namespace velumo::engine
