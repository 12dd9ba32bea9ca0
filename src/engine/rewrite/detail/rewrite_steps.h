#pragma once
// The text rewrite's internal steps; no other folder uses them.

#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "engine/fonts/program_font.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// A glyph the erase took off the page: what it read as (a ligature reads as several characters)
// and the middle of its box, in page space.
struct ErasedGlyph {
    std::u32string text;
    Point centre;
};

// Removes the text under r grown by the padding for size from the page's content, as a
// text-only redaction would: images, drawings and annotations stay. Returns the glyphs it removed.
std::vector<ErasedGlyph> _erase_text(pdf_page* page, const Rect& r, double size, int direction = 0);
// Writes one line with its baseline starting at origin, in the foreground.
void _write_on_baseline(pdf_page* page, const ProgramFont& font, Point origin, std::string_view text, double size,
                        const Rgb& color, int direction = 0);

}  // namespace velumo::engine
