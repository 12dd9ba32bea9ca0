#pragma once
// A font program's own kerning (the kern feature of its GPOS table, or its kern table), read with
// HarfBuzz, so that new words are spaced as the font's designer spaced its letters.

#include <memory>
#include <string_view>
#include <vector>

namespace velumo::engine {

class Kerning {
public:
    // The font data (an OpenType or TrueType file, face `index` of a collection) is borrowed and
    // must outlive this. Other data, a Type 1 program say, has no kerning.
    Kerning(std::string_view font_data, int index);
    ~Kerning();
    Kerning(const Kerning&) = delete;
    Kerning& operator=(const Kerning&) = delete;

    // For each code point of text, what kerning adds to its advance, in units of the font size.
    // Empty when nothing is kerned, or when the font would set the text with other glyphs than
    // `glyphs` (one glyph id per code point, as the writer draws them): then its kerning is not
    // for these glyphs.
    std::vector<double> adjustments(std::u32string_view text, const std::vector<int>& glyphs) const;

private:
    struct Font;
    std::unique_ptr<Font> font_;
};

}  // namespace velumo::engine
