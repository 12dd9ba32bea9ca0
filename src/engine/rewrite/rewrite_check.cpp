// Reading a rewritten paragraph back before the rewrite counts.

#include <algorithm>

#include "core/errors.h"
#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"
#include "engine/text/text_frame.h"
#include "engine/text/text_geometry.h"

namespace velumo::engine {

namespace {

// Words separated by single spaces, whatever white space stood between them.
std::string single_spaced(const std::string& text) {
    std::string out;
    bool gap = false;
    for (char32_t c : code_points(text)) {
        if (is_blank(c)) {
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
    if (parts <= 1)
        return single_spaced(read) == single_spaced(written);
    auto letters = [](const std::string& text) {
        std::u32string all;
        for (char32_t c : code_points(text))
            if (!is_blank(c))
                all += c;
        std::sort(all.begin(), all.end());
        return all;
    };
    return letters(read) == letters(written);
}

}  // namespace

void check_written(pdf_page* page, int direction, const std::vector<WrittenLine>& written,
                   const std::vector<Rect>& old_lines) {
    const TextFrame frame{direction};
    // Only spans near the paragraph can form its lines.
    Rect near;
    for (const WrittenLine& w : written)
        near = near.is_empty() ? w.box : near.united(w.box);
    for (const Rect& old : old_lines)
        near = near.is_empty() ? old : near.united(old);
    near = {near.x0 - 30, near.y0 - 30, near.x1 + 30, near.y1 + 30};
    std::vector<LineRecord> lines;
    for (const LineRecord& line : lines_near(page, near))
        if (line.direction == direction) {
            LineRecord turned;
            turned.text = line.text;
            turned.bbox = frame.to_frame(line.bbox);
            turned.origin = frame.to_frame(line.origin);
            lines.push_back(std::move(turned));
        }
    std::vector<bool> claimed(lines.size(), false);
    for (const WrittenLine& w : written) {
        const Rect box = frame.to_frame(w.box);
        std::vector<std::size_t> parts;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LineRecord& l = lines[i];
            if (l.origin.y >= box.y0 && l.origin.y <= box.y1 && l.bbox.x1 > box.x0 - 1 && l.bbox.x0 < box.x1 + 1)
                parts.push_back(i);
        }
        std::sort(parts.begin(), parts.end(),
                  [&](std::size_t a, std::size_t b) { return lines[a].bbox.x0 < lines[b].bbox.x0; });
        std::string read;
        for (std::size_t i : parts) {
            read += (read.empty() ? "" : " ") + lines[i].text;
            claimed[i] = true;
        }
        if (!reads_as(read, w.text, parts.size()))
            throw Failure("Metin doğru yazılamadı; değişiklik geri alındı.",
                          "okunan: \"" + single_spaced(read) + "\", yazılan: \"" + single_spaced(w.text) + "\"");
    }
    for (const Rect& old : old_lines) {
        const Rect area = frame.to_frame(old);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!claimed[i] && lines[i].bbox.overlaps(area) && lines[i].origin.y > area.y0 &&
                lines[i].origin.y < area.y1 && !is_blank_text(lines[i].text))
                throw Failure("Metin doğru yazılamadı; değişiklik geri alındı.",
                              "silinmeyen: \"" + lines[i].text + "\"");
    }
}

}  // namespace velumo::engine
