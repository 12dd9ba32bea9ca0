#pragma once
// The sweeps of the hidden information that need the pages' content: each counts what it finds
// and, with remove, takes it out of the document. Throw mu::Error.

#include "mupdf/document.h"

namespace velumo::engine {

// Optional content groups that are off, with the content, XObjects and annotations drawn in them.
int _sweep_hidden_layers(const mu::Document& doc, bool remove);
// Characters drawn invisibly (outside text recognition layers), covered by an opaque fill or
// image drawn after them, or wholly outside the page.
int _sweep_hidden_text(const mu::Document& doc, bool remove);

}  // namespace velumo::engine
