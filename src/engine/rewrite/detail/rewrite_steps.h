#pragma once
// The text rewrite's internal steps; no other folder uses them.

#include <string_view>

#include "core/geometry.h"
#include "engine/fonts/program_font.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// A text-only redaction of r grown by the padding for size; the page's other annotations stay.
void _erase_text(pdf_page* page, const Rect& r, double size, int direction = 0);
// Writes one line with its baseline starting at origin, in the foreground.
void _write_on_baseline(pdf_page* page, const ProgramFont& font, Point origin, std::string_view text, double size,
                        const Rgb& color, int direction = 0);

}  // namespace velumo::engine
