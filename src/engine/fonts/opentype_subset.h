#pragma once
// Cutting an OpenType font with CFF outlines (Latin Modern, TeX Gyre) down to the glyphs in use,
// with HarfBuzz's subsetter. MuPDF's own CFF subsetter reads each subroutine apart from the glyph
// that calls it, without the hints counted so far, and fails on such fonts ("Reserved charstring
// byte"), which then stayed whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velumo::engine {

// True when the data is an OpenType font whose outlines are CFF.
bool has_cff_outlines(std::string_view font_data);

// The font cut down to the glyphs (glyph ids) given and .notdef; every glyph keeps its id, those
// left out are empty. Layout tables, which a PDF never reads, are left out. Nothing when
// HarfBuzz cannot cut it.
std::optional<std::string> subset_opentype(std::string_view font_data, const std::vector<int>& gids);

}  // namespace velumo::engine
