#pragma once
// Cutting the embedded programs of CIDFonts down to the glyphs the document draws with them
// (font_usage.h), with MuPDF's TrueType and CFF subsetters, and HarfBuzz's for OpenType fonts
// with CFF outlines (opentype_subset.h). Glyph ids stay as they are, so
// content streams stay valid; text drawn in form fields and annotations counts as much as page
// text. A cut font is named with a subset tag (ABCDEF+Name) and its widths (/W) keep the glyphs
// in use. A font that cannot be cut, or whose cut is not smaller or does not load, is left as it
// was; so are simple fonts (font_usage.cpp says why).

#include "mupdf/holders.h"
#include "program_font.h"

namespace velumo::engine {

// Every CIDFont with an embedded TrueType or CFF program that the document draws with. Returns how many font programs
// were cut. Throws Failure when the document's use of its fonts cannot be read (nothing is cut
// then) and mu::Error when MuPDF fails.
int subset_embedded_fonts(pdf_document* doc);

// Only the copies of the program font that the program embedded whole (for page text, for
// annotation and form-field appearances), and the installed fonts it embedded whole for page
// text (writing_font.h): each keeps the glyphs drawn with it, and a copy
// nothing is drawn with keeps .notdef alone. The form's copies stay whole when the form asks
// readers to draw its fields afresh (/NeedAppearances). Throws as subset_embedded_fonts.
int subset_program_fonts(pdf_document* doc, const ProgramFont& font);

}  // namespace velumo::engine
