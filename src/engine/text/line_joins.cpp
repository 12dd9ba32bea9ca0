/*
 * Decides on code points whether a hyphen at a line end splits a word, and removes such a last
 * character whole.
 */
#include "detail/line_joins.h"

#include "engine/base/unicode_text.h"

namespace velumo::engine {

bool _hyphen_breaks_word(const std::string& before, const std::string& after) {
    const std::u32string a = code_points(before);
    const std::u32string b = code_points(after);
    if (a.size() < 2 || b.empty())
        return false;
    const char32_t mark = a.back();
    const bool hyphen = mark == U'-' || mark == U'\u2010' || mark == U'\u00AD';
    return hyphen && is_letter(a[a.size() - 2]) && is_lower_letter(b.front());
}

void _erase_last_code_point(std::string& text) {
    // Steps back over UTF-8 continuation bytes, so both bytes of "ğ" go. Empty text would make
    // size() - 1 wrap round.
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    text.erase(at);
}

}  // namespace velumo::engine
