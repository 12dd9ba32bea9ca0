#pragma once
// The program font: the one font file all new text is set in (Noto Sans, or the system fallback
// that paths::font_file() names). Loaded afresh by each operation, for measuring and for encoding
// text as the glyph ids an Identity-H font shows. Not shared between threads.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mupdf/holders.h"

namespace velumo::engine {

// The program font's file. Throws Failure("Türkçe yazı tipi bulunamadı.") when it does not exist.
std::filesystem::path require_font();

class ProgramFont {
public:
    // require_font(), loaded. Throws Failure when the file is missing or unreadable as a font.
    static ProgramFont load();
    // Throws Failure("Türkçe yazı tipi bulunamadı.") when the file is missing or not a font.
    explicit ProgramFont(const std::filesystem::path& file);
    // Another installed font file (face `index` of a collection), named `name` in a PDF. Throws
    // Failure as above.
    ProgramFont(const std::filesystem::path& file, std::string font_name, int index);

    fz_font* raw() const noexcept { return font_.get(); }
    // The face of the file it is (0 unless the file is a collection).
    int index() const noexcept { return index_; }
    // The name the font carries in a PDF (/BaseFont), from its file name: "NotoSans-Regular".
    const std::string& name() const noexcept { return name_; }
    // The font file's size in bytes; an embedded copy of the whole file has it as /Length1.
    std::uintmax_t file_size() const noexcept { return file_size_; }
    // Width of the text set at size, in points: the sum of glyph advances, no kerning.
    double advance(std::string_view utf8, double size) const;
    double advance(char32_t c, double size) const;
    // Vertical metrics in units of the font size: ascender above the baseline (positive),
    // descender below it (negative).
    double ascender() const noexcept { return ascender_; }
    double descender() const noexcept { return descender_; }
    // One glyph id per code point; 0 (.notdef) where the font lacks the character.
    std::vector<int> glyphs(std::string_view utf8) const;
    int glyph_id(char32_t c) const { return glyph(c).id; }
    // Whether the font has a glyph for c.
    bool has(char32_t c) const { return glyph(c).id > 0; }

private:
    struct Glyph {
        int id;
        double advance;  // in units of the font size
    };
    const Glyph& glyph(char32_t c) const;

    mu::FontHolder font_;
    std::string name_;
    int index_ = 0;
    std::uintmax_t file_size_ = 0;
    double ascender_ = 0.8;
    double descender_ = -0.2;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace velumo::engine
