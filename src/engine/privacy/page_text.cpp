/*
 * Turns a page's extracted words into one searchable string with a box and a line number for each
 * code point, and maps ranges of that string back to boxes and text. The three vectors of PageText
 * grow in step, so one index serves all of them; the other functions rely on this.
 */
#include "page_text.h"

#include "engine/base/unicode_text.h"
#include "engine/text/text_extraction.h"

namespace velumo::engine {

namespace {

// The word's code points composed, each with its box: a composed letter takes the boxes of the
// two code points it replaces.
void append_word(PageText& out, const PageWord& word) {
    const std::u32string drawn = code_points(word.text);
    const std::u32string composed = code_points(compose_spacing_accents(word.text));
    // Without one box per drawn code point, every letter falls back to the box of the whole word.
    const bool aligned = drawn.size() == word.chars.size();
    for (std::size_t i = 0, k = 0; k < composed.size() && i < drawn.size(); ++k) {
        Rect box = aligned ? word.chars[i] : word.bbox;
        // A mismatch means composition merged two drawn code points into this one, so i moves by
        // two while k moves by one. With four drawn and the middle two merged, k = 1 takes drawn 1
        // and 2, and k = 2 takes drawn 3.
        if (composed[k] != drawn[i] && i + 1 < drawn.size()) {
            if (aligned)
                box = box.united(word.chars[i + 1]);
            ++i;
        }
        ++i;
        out.text.push_back(composed[k]);
        out.boxes.push_back(box);
        out.lines.push_back(word.line);
    }
}

}  // namespace

PageText page_text(const mu::Document& doc, int page) {
    PageText out;
    for (const PageWord& word : page_words(doc, page)) {
        if (!out.text.empty()) {
            out.text.push_back(U' ');
            out.boxes.push_back({});
            out.lines.push_back(word.line);
        }
        append_word(out, word);
    }
    return out;
}

std::vector<Rect> range_boxes(const PageText& page, TextRange range) {
    std::vector<Rect> boxes;
    int line = -1;
    for (std::size_t i = range.begin; i < range.end && i < page.text.size(); ++i) {
        const Rect& box = page.boxes[i];
        if (box.width() <= 0 && box.height() <= 0)
            continue;  // a joining space
        if (boxes.empty() || page.lines[i] != line)
            boxes.push_back(box);
        else
            boxes.back() = boxes.back().united(box);
        line = page.lines[i];
    }
    return boxes;
}

// Needs range.begin <= range.end and range.begin within the text; substr throws when it starts
// past the end.
std::string range_text(const PageText& page, TextRange range) {
    return utf8_of(std::u32string_view(page.text).substr(range.begin, range.end - range.begin));
}

std::string range_context(const PageText& page, TextRange range, std::size_t around) {
    std::size_t begin = range.begin > around ? range.begin - around : 0;
    std::size_t end = std::min(page.text.size(), range.end + around);
    // Moves inwards to a word start, but not into the range. For "one two three" with the range on
    // "three" and around = 6, begin goes from 2 to 4 and the result is "…two three".
    while (begin > 0 && begin < range.begin && page.text[begin - 1] != U' ')
        ++begin;
    while (end < page.text.size() && end > range.end && page.text[end] != U' ')
        --end;
    return (begin > 0 ? "…" : "") + utf8_of(std::u32string_view(page.text).substr(begin, end - begin)) +
           (end < page.text.size() ? "…" : "");
}

}  // namespace velumo::engine
