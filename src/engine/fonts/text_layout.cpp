/*
 * Breaks text into lines by glyph advances and, for a box, gives each line a baseline origin. Both
 * public functions rest on wrap(), which splits the text into hard lines and words and sums widths
 * in ems, multiplying by the size only to compare with the column. fill_box then derives each
 * baseline from the line's index.
 */
#include "text_layout.h"

#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

// Greedy filling; widths are summed glyph by glyph from the line's start, as measuring the whole
// candidate line would. With break_words, a word wider than the column is cut between characters.
std::vector<std::string> wrap(const ProgramFont& font, std::string_view text, double size, double width,
                              bool break_words) {
    std::vector<std::string> out;
    const double space = font.advance(U' ', 1);
    for (const std::u32string& hard : hard_lines(code_points(text))) {
        const auto words = words_of(hard);
        if (words.empty()) {
            out.emplace_back();
            continue;
        }
        std::u32string line;
        double line_em = 0;
        for (const std::u32string& word : words) {
            if (!line.empty()) {
                // A line of 3 em, a space of 0.25 and a word of 2 make 5.25 em: at size 10 that is
                // 52.5 points, which fits a width of 60 but not 50.
                double candidate = line_em + space;
                for (char32_t c : word)
                    candidate += font.advance(c, 1);
                if (candidate * size <= width) {
                    line += U' ';
                    line += word;
                    line_em = candidate;
                    continue;
                }
                out.push_back(utf8(line));
                line.clear();
                line_em = 0;
            }
            for (char32_t c : word) {
                const double next = line_em + font.advance(c, 1);
                // The test for an empty line gives every line at least one character, even in a
                // column narrower than a glyph.
                if (break_words && !line.empty() && next * size > width) {
                    out.push_back(utf8(line));
                    line.clear();
                    line_em = font.advance(c, 1);
                } else {
                    line_em = next;
                }
                line += c;
            }
        }
        out.push_back(utf8(line));
    }
    return out;
}

}  // namespace

std::vector<std::string> wrap_lines(const ProgramFont& font, std::string_view text, double size, double width) {
    return wrap(font, text, size, width, false);
}

BoxLayout fill_box(const ProgramFont& font, const Rect& box, std::string_view text, double size, Align align) {
    // The descender is negative, so subtracting it adds: with 0.8 and -0.2 at size 10, baselines
    // lie 8, 18 and 28 below the top.
    const double line_height = (font.ascender() - font.descender()) * size;
    const double first = box.y0 + font.ascender() * size;
    BoxLayout layout;
    const auto lines = wrap(font, text, size, box.width(), true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        double x = box.x0;
        if (align == Align::centre)
            x += (box.width() - font.advance(lines[i], size)) / 2;
        // The index counts the skipped blank lines too, which keeps their space open.
        layout.lines.push_back({lines[i], {x, first + static_cast<double>(i) * line_height}});
    }
    layout.height_left = box.height() - static_cast<double>(lines.size()) * line_height;
    return layout;
}

}  // namespace velumo::engine
