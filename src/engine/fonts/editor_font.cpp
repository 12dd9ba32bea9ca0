/*
 * Picks the family the editor shows a paragraph in: it finds the font that carries the most text,
 * looks for an installed family of that name and style, and falls back to a Noto family by the
 * font's pitch and serifs.
 */
#include "editor_font.h"

#include <map>

#include "mupdf/system_fonts.h"

namespace velumo::engine {

EditorFace editor_face(const ParagraphRecord& paragraph) {
    // The font most of the text is drawn in.
    std::map<int, std::size_t> characters;
    for (const TextRun& run : paragraph.runs)
        characters[run.font] += run.text.size();
    int main = -1;
    // Negative font numbers are skipped. The comparison is strict and the map is in number order,
    // so of fonts 0 and 2 with 10 characters each, 0 wins.
    for (const auto& [font, count] : characters)
        if (font >= 0 && (main < 0 || count > characters[main]))
            main = font;
    if (main < 0 || static_cast<std::size_t>(main) >= paragraph.fonts.size())
        return {};
    const ParagraphFont& font = paragraph.fonts[static_cast<std::size_t>(main)];
    EditorFace face{{}, font.bold, font.italic};
    if (auto installed = mu::find_family_font(font.name, font.bold, font.italic))
        face.family = installed->family;
    else
        face.family = font.fixed_pitch ? "Noto Sans Mono" : font.serif ? "Noto Serif" : "Noto Sans";
    return face;
}

}  // namespace velumo::engine
