#pragma once
// The paragraph under a point for the commands that start from one, with the editor's own
// explanation when there is none.

#include "core/paragraph_record.h"
#include "mupdf/holders.h"

namespace velumo::cli {

// Throws Failure with the editor's message: vector-drawn text, or no editable text at all.
ParagraphRecord require_paragraph(pdf_page* page, Point point);

}  // namespace velumo::cli
