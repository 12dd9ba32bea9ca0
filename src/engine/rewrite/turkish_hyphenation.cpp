// Where a Turkish word may be broken at a line end: before a consonant followed by a vowel (ki-tap-lık,
// öğ-ren-ci, Türk-çe), so that every part holds a syllable and no letter stands alone.

#include <algorithm>

#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

bool is_vowel(char32_t c) {
    static constexpr char32_t vowels[] = U"aeıioöuüâîûAEIİOÖUÜÂÎÛ";
    return std::find(std::begin(vowels), std::end(vowels) - 1, c) != std::end(vowels) - 1;
}

}  // namespace

std::vector<int> hyphenation_points(std::u32string_view word) {
    std::vector<int> points;
    const auto n = static_cast<int>(word.size());
    int letters_before = 0;
    bool vowel_before = false;
    for (int i = 0; i + 1 < n; ++i) {
        const char32_t c = word[static_cast<std::size_t>(i)];
        const char32_t next = word[static_cast<std::size_t>(i) + 1];
        // Breaks come only between letters: not beside an apostrophe (İstanbul'da), a digit or a hyphen.
        const bool between_letters =
            i > 0 && is_letter(word[static_cast<std::size_t>(i) - 1]) && is_letter(c) && is_letter(next);
        if (between_letters && letters_before >= 2 && vowel_before && !is_vowel(c) && is_vowel(next))
            points.push_back(i);
        letters_before = is_letter(c) ? letters_before + 1 : 0;
        vowel_before = is_letter(c) && (vowel_before || is_vowel(c));
    }
    return points;
}

bool reads_turkish(const std::string& text) {
    static constexpr char32_t turkish[] = U"ğĞşŞıİ";
    const std::u32string all = code_points(text);
    return std::any_of(all.begin(), all.end(), [](char32_t c) {
        return std::find(std::begin(turkish), std::end(turkish) - 1, c) != std::end(turkish) - 1;
    });
}

}  // namespace velumo::engine
