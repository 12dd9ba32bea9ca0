#pragma once
// A page's structured text with letters for the glyphs MuPDF cannot name. MuPDF reads a glyph as
// U+FFFD (or a control character) when neither the font's ToUnicode map nor its encoding's glyph
// names give a letter it knows; poppler often still finds one in a glyph name MuPDF does not take
// ("/0" is the digit zero) or in the font program's own glyph names, and an embedded TrueType
// program without a ToUnicode map names its glyphs in its cmap. Where the text has such glyphs,
// the page is extracted again with those letters lent to its fonts for the extraction.

#include "mupdf/holders.h"

namespace velumo::engine {

// fz_new_stext_page_from_page with these options' flags. Glyphs that no source names stay as
// MuPDF gives them. Throws mu::Error when the page cannot be read.
mu::STextPageHolder extract_text_with_letters(pdf_page* page, int flags);

// The letter a glyph name stands for, or 0: Adobe's glyph list, "uniXXXX" and "uXXXX[XX]", and a
// one-character name as that character. Suffixes (".sc", ".alt") are ignored; names that only
// number a glyph ("g12", "C0", "cid123") name no letter.
char32_t letter_of_glyph_name(const char* name);

}  // namespace velumo::engine
