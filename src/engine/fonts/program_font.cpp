/*
 * Loads a font file through MuPDF and answers for its glyph ids and widths. Measuring and encoding
 * both go through glyph(), which asks MuPDF once per character and keeps the answer in a mutable
 * map, so even const calls write to the object. Widths are kept per em and scaled by the size at
 * the end.
 */
#include "program_font.h"

#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/paths.h"
#include "engine/base/unicode_text.h"
#include "mupdf/error.h"

namespace velumo::engine {

namespace {

const char* const FONT_MISSING = "Türkçe yazı tipi bulunamadı.";

// The font's name in the PDF (/BaseFont) comes from its file: "NotoSans-Regular", "DejaVuSans".
std::string postscript_name(const std::filesystem::path& file) {
    // Only ASCII letters, digits and hyphens survive: a file "Noto Sans_Bold.ttf" gives
    // "NotoSansBold".
    std::string name;
    for (char c : file.stem().string())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            name += c;
    return name.empty() ? "ProgramFont" : name;
}

}  // namespace

std::filesystem::path require_font() {
    const std::filesystem::path file = paths::font_file();
    // With an error_code a file system error counts as a missing file instead of throwing another
    // exception type.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Failure(FONT_MISSING);
    return file;
}

ProgramFont ProgramFont::load() { return ProgramFont(require_font()); }

ProgramFont::ProgramFont(const std::filesystem::path& file) : ProgramFont(file, postscript_name(file), 0) {}

ProgramFont::ProgramFont(const std::filesystem::path& file, std::string font_name, int index)
    : name_(std::move(font_name)), index_(index) {
    const std::string path = file.string();
    const char* name = name_.c_str();
    const char* where = path.c_str();
    try {
        font_ = mu::FontHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return fz_new_font_from_file(ctx, name, where, index, 0); }));
    } catch (const mu::Error&) {
        throw Failure(FONT_MISSING);
    }
    std::error_code ec;
    // On error file_size yields the largest uintmax_t, which no non-negative /Length1 equals, so
    // is_program_font then matches nothing.
    file_size_ = std::filesystem::file_size(file, ec);
    fz_font* font = font_.get();
    ascender_ = mu::call([&](fz_context* ctx) noexcept { return fz_font_ascender(ctx, font); });
    descender_ = mu::call([&](fz_context* ctx) noexcept { return fz_font_descender(ctx, font); });
}

const ProgramFont::Glyph& ProgramFont::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end())
        return it->second;
    fz_font* font = font_.get();
    const int unicode = static_cast<int>(c);
    const int id = mu::call([&](fz_context* ctx) noexcept { return fz_encode_character(ctx, font, unicode); });
    const double advance = mu::call([&](fz_context* ctx) noexcept { return fz_advance_glyph(ctx, font, id, 0); });
    // References to unordered_map elements survive rehashing, so the returned one stays valid
    // while later characters are added.
    return glyphs_.emplace(c, Glyph{id, advance}).first->second;
}

double ProgramFont::advance(char32_t c, double size) const { return glyph(c).advance * size; }

double ProgramFont::advance(std::string_view utf8, double size) const {
    double em = 0;
    for (char32_t c : code_points(utf8))
        em += glyph(c).advance;
    // Advances of 0.5 and 0.25 em at size 12 make 9 points.
    return em * size;
}

std::vector<int> ProgramFont::glyphs(std::string_view utf8) const {
    std::vector<int> ids;
    for (char32_t c : code_points(utf8))
        ids.push_back(glyph(c).id);
    return ids;
}

}  // namespace velumo::engine
