// Reading a rewritten paragraph back before the rewrite counts.

#include <algorithm>
#include <iterator>

#include "core/errors.h"
#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_frame.h"

namespace velumo::engine {

namespace {

const char* const NOT_WRITTEN = "Metin doğru yazılamadı; değişiklik geri alındı.";

// Words separated by single spaces, whatever white space stood between them.
std::string single_spaced(const std::string& text) {
    std::string out;
    bool gap = false;
    for (char32_t c : code_points(text)) {
        if (is_blank(c)) {
            // A gap counts only after something has been put out, and it is spent only before a
            // visible character, so blanks at both ends vanish: "  a \n b " gives "a b".
            gap = !out.empty();
            continue;
        }
        if (gap)
            out += ' ';
        gap = false;
        append_utf8(out, c);
    }
    return out;
}

// A raised mark MuPDF puts on a line of its own reads apart from its line: then only the
// characters are compared, not their order.
bool reads_as(const std::string& read, const std::string& written, std::size_t parts) {
    // With no part found, read is empty, so a written line with visible characters fails here.
    if (parts <= 1)
        return single_spaced(read) == single_spaced(written);
    auto letters = [](const std::string& text) {
        std::u32string all;
        for (char32_t c : code_points(text))
            if (!is_blank(c))
                all += c;
        // Sorting keeps repeats, so "aab" and "ab" still differ.
        std::sort(all.begin(), all.end());
        return all;
    };
    return letters(read) == letters(written);
}

}  // namespace

void check_written(pdf_page* page, int direction, std::string_view operators, const std::vector<WrittenLine>& written) {
    const TextFrame frame{direction};
    std::vector<DrawnLine> lines = lines_drawn_by(page, operators);
    // Drawn lines and written boxes are both brought into the frame of direction, so the
    // comparisons below hold for turned text too.
    for (DrawnLine& line : lines) {
        line.bbox = frame.to_frame(line.bbox);
        line.origin = frame.to_frame(line.origin);
    }
    for (const WrittenLine& w : written) {
        const Rect box = frame.to_frame(w.box);
        std::vector<std::size_t> parts;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const DrawnLine& l = lines[i];
            // The origin decides which line a piece belongs to. For size 10 and a baseline at 100,
            // rewrite_paragraph passes a box from 90 to 103, while spacing puts the neighbouring
            // baselines at least 10.8 away, so they stay outside.
            if (l.origin.y >= box.y0 && l.origin.y <= box.y1 && l.bbox.x1 > box.x0 - 1 && l.bbox.x0 < box.x1 + 1)
                parts.push_back(i);
        }
        std::sort(parts.begin(), parts.end(),
                  [&](std::size_t a, std::size_t b) { return lines[a].bbox.x0 < lines[b].bbox.x0; });
        std::string read;
        for (std::size_t i : parts)
            read += (read.empty() ? "" : " ") + lines[i].text;
        if (!reads_as(read, w.text, parts.size()))
            throw Failure(NOT_WRITTEN,
                          "okunan: \"" + single_spaced(read) + "\", yazılan: \"" + single_spaced(w.text) + "\"");
    }
}

// Throws when a letter of the record is not among the erased glyphs. The test runs one way: glyphs
// erased beyond the record's text do not fail it.
void check_erased(const ParagraphRecord& record, const std::vector<ErasedGlyph>& erased) {
    std::u32string taken;
    for (const ErasedGlyph& g : erased)
        taken += g.text;
    std::u32string wanted = base_letters(code_points(record.text));
    std::u32string found = base_letters(taken);
    std::sort(wanted.begin(), wanted.end());
    std::sort(found.begin(), found.end());
    std::u32string left;
    // set_difference needs both ranges sorted and counts repeats: wanted "aab" against found "ab"
    // leaves "a".
    std::set_difference(wanted.begin(), wanted.end(), found.begin(), found.end(), std::back_inserter(left));
    if (!left.empty())
        throw Failure(NOT_WRITTEN, "silinmeyen: \"" + utf8_of(left) + "\"");
}

}  // namespace velumo::engine
