/*
 * Reduces text to a form in which Turkish spellings can be compared with plain equality. Whole
 * texts go through ICU: decoded to UTF-16, folded, and encoded again. Single words first lose the
 * punctuation at their ends, and pure ASCII words take a shorter path that must give the same
 * result as the ICU one.
 */
#include "loose_text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

namespace velumo::engine {

namespace {

constexpr char16_t CAPITAL_DOTTED_I = u'\u0130';
constexpr char16_t DOTLESS_I = u'\u0131';

constexpr std::array<char16_t, 18> TOKEN_EDGES = {u'.',      u',',      u';',      u':',      u'!',      u'?',
                                                  u'(',      u')',      u'[',      u']',      u'"',      u'\'',
                                                  u'\u00AB', u'\u00BB', u'\u201C', u'\u201D', u'\u2018', u'\u2019'};

icu::UnicodeString from_utf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU's default folding is the full one (ß -> ss, ﬁ -> fi); Qt's toCaseFolded is only the simple one.
icu::UnicodeString folded(icu::UnicodeString text) {
    // Must come before folding, which would turn İ into i plus a combining dot (U+0307). Traced:
    // IŞIK becomes ıŞıK, folds to ışık and ends as işik.
    text.findAndReplace(icu::UnicodeString(CAPITAL_DOTTED_I), icu::UnicodeString(u'i'));
    text.findAndReplace(icu::UnicodeString(u'I'), icu::UnicodeString(DOTLESS_I));
    text.foldCase(U_FOLD_CASE_DEFAULT);
    text.findAndReplace(icu::UnicodeString(DOTLESS_I), icu::UnicodeString(u'i'));
    return text;
}

}  // namespace

bool is_token_edge(char32_t c) { return std::find(TOKEN_EDGES.begin(), TOKEN_EDGES.end(), c) != TOKEN_EDGES.end(); }

std::string loose(std::string_view text) { return to_utf8(folded(from_utf8(text))); }

namespace {

// Plain ASCII folds to lower case letter by letter (I -> ı -> i included); most words of most
// pages take this way, without a trip through ICU.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_token(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && is_token_edge(static_cast<unsigned char>(text[start])))
        ++start;
    // The start bound stops this loop on a word made only of punctuation, which gives an empty
    // token.
    while (end > start && is_token_edge(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string out(text.substr(start, end - start));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string loose_token(std::string_view text) {
    if (is_ascii(text))
        return ascii_token(text);
    icu::UnicodeString s = from_utf8(text);
    int32_t start = 0;
    int32_t end = s.length();
    // Testing single UTF-16 units is enough: the edge characters each fit in one unit, so half of
    // a surrogate pair cannot match.
    while (start < end && is_token_edge(s.charAt(start)))
        ++start;
    while (end > start && is_token_edge(s.charAt(end - 1)))
        --end;
    // The substring may share the buffer of s, so s has to outlive this expression.
    return to_utf8(folded(s.tempSubStringBetween(start, end)));
}

}  // namespace velumo::engine
