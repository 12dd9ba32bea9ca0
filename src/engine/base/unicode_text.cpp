/*
 * Turns UTF-8 into code points and back, and builds the text layer's character tests, accent
 * joining, normalisation and line and word splitting on that. Qt decodes and classifies
 * characters, while ICU composes and decomposes them. Pure ASCII input skips the libraries where
 * the result would be the same. When ICU cannot supply a normaliser, the functions fall back to
 * the unchanged text or character, or to 0 for a composed letter.
 */
#include "unicode_text.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

#include <QChar>
#include <QList>
#include <QString>

namespace velumo::engine {

namespace {
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

// U+0000 and the zero width space U+200B count as blanks too, though Qt does not class them as
// spaces, so they also separate words.
bool is_blank(char32_t c) { return c == 0 || QChar::isSpace(c) || c == 0x200B; }

bool is_lower_letter(char32_t c) { return QChar::isLower(c); }

bool is_letter(char32_t c) { return QChar::isLetter(c); }

bool is_blank_text(std::string_view text) {
    for (char32_t c : code_points(text))
        if (!is_blank(c))
            return false;
    return true;
}

// Qt's own notion of white space applies here, so U+0000 and U+200B at the ends stay, unlike in
// is_blank.
std::string trimmed(std::string_view text) { return qt(text).trimmed().toStdString(); }

// Counts code points, not bytes or visible letters: s followed by U+0327 counts as 2.
int code_point_count(std::string_view text) { return static_cast<int>(code_points(text).size()); }

namespace {
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

std::u32string code_points(std::string_view text) {
    // Each ASCII byte is its own code point. The check also keeps bytes from 0x80 up out of this
    // widening, where a signed char would turn into a huge value.
    if (is_ascii(text))
        return std::u32string(text.begin(), text.end());
    // Qt holds UTF-16; toUcs4 joins surrogate pairs, so a character above U+FFFF becomes one
    // element.
    const QList<uint> ucs4 = qt(text).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

void append_utf8(std::string& out, char32_t c) {
    // UTF-8 has no form for surrogates or for values above U+10FFFF, so both are written as the
    // replacement character, bytes EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Example: ş is U+015F, whose upper bits 5 give C5 and whose lower six bits 1F give 9F.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

std::string compose_spacing_accents(std::string_view text) {
    struct Composition {
        char32_t base, accent, letter;
    };
    // Each letter is listed with both the spacing and the combining form of its accent. A pair not
    // listed here is left as two characters.
    static constexpr Composition kLetters[] = {
        {U's', 0x00B8, U'ş'}, {U'S', 0x00B8, U'Ş'}, {U'c', 0x00B8, U'ç'}, {U'C', 0x00B8, U'Ç'}, {U'g', 0x02D8, U'ğ'},
        {U'G', 0x02D8, U'Ğ'}, {U'I', 0x02D9, U'İ'}, {U's', 0x0327, U'ş'}, {U'S', 0x0327, U'Ş'}, {U'c', 0x0327, U'ç'},
        {U'C', 0x0327, U'Ç'}, {U'g', 0x0306, U'ğ'}, {U'G', 0x0306, U'Ğ'}, {U'I', 0x0307, U'İ'},
    };
    // The accents are outside ASCII: most text has nothing to compose.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    const std::u32string in = code_points(text);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (i + 1 < in.size()) {
            for (const auto& k : kLetters) {
                if (k.base == c && k.accent == in[i + 1]) {
                    c = k.letter;
                    // Skips the accent just used, and the loop's own step then moves past the
                    // base. A joined letter is not matched again with a second accent.
                    ++i;
                    break;
                }
            }
        }
        append_utf8(out, c);
    }
    return out;
}

namespace {

// Spacing accents and the combining marks they stand for.
struct SpacingAccent {
    char32_t spacing, combining;
};
constexpr SpacingAccent SPACING_ACCENTS[] = {
    {0x02D8, 0x0306}, {0x00B8, 0x0327}, {0x02D9, 0x0307}, {0x02DB, 0x0328}, {0x00A8, 0x0308},
    {0x00B4, 0x0301}, {0x0060, 0x0300}, {0x02C6, 0x0302}, {0x02DC, 0x0303}, {0x02C7, 0x030C},
    {0x02DA, 0x030A}, {0x00AF, 0x0304}, {0x02DD, 0x030B},
};

// ICU owns the shared instance, so callers must not delete it. They have to handle null, which
// means the normaliser could not be obtained.
const icu::Normalizer2* nfc_normalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
}

}  // namespace

bool is_spacing_accent(char32_t c) {
    for (const SpacingAccent& a : SPACING_ACCENTS)
        if (a.spacing == c)
            return true;
    return false;
}

char32_t composed_letter(char32_t base, char32_t accent) {
    // Maps a spacing accent to its combining mark, the form Unicode composition works with. An
    // accent that is not in the table goes on unchanged.
    for (const SpacingAccent& a : SPACING_ACCENTS)
        if (a.spacing == accent)
            accent = a.combining;
    const icu::Normalizer2* n = nfc_normalizer();
    // Without the letter test other signs would compose as well, such as = and U+0338 into ≠.
    if (!n || !is_letter(base))
        return 0;
    // ICU returns a negative value when the pair has no composed form.
    const UChar32 letter = n->composePair(static_cast<UChar32>(base), static_cast<UChar32>(accent));
    return letter < 0 ? 0 : static_cast<char32_t>(letter);
}

std::u32string base_letters(std::u32string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKDInstance(status);
    std::u32string letters;
    // Blanks go as well as marks because a spacing accent decomposes to a space and a mark: U+00B8
    // leaves nothing behind.
    auto keep = [&](char32_t c) {
        if (!is_blank(c) && !QChar::isMark(c))
            letters += c;
    };
    // Marks are dropped, so decomposing one character at a time gives what decomposing the text
    // would; ASCII decomposes to itself.
    for (char32_t c : text) {
        if (c < 0x80 || !n || U_FAILURE(status)) {
            keep(c);
            continue;
        }
        UErrorCode normalized = U_ZERO_ERROR;
        const icu::UnicodeString d = n->normalize(icu::UnicodeString(static_cast<UChar32>(c)), normalized);
        if (U_FAILURE(normalized)) {
            keep(c);
            continue;
        }
        // Steps by code point, so a surrogate pair in the decomposition is read once and whole.
        for (int32_t i = 0; i < d.length(); i = d.moveIndex32(i, 1))
            keep(static_cast<char32_t>(d.char32At(i)));
    }
    return letters;
}

std::string nfc(std::string_view text) {
    const icu::Normalizer2* n = nfc_normalizer();
    // ASCII text is already in composed form.
    if (!n || is_ascii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString composed = n->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

std::vector<std::u32string> hard_lines(const std::u32string& text) {
    // Starts with one line, so empty text gives one empty line, and a trailing break adds an empty
    // one: "a\r\nb\n" gives "a", "b" and "".
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            // Swallows the LF of a CR LF pair, which would otherwise count as a second break.
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

std::vector<std::u32string> words_of(const std::u32string& line) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : line) {
        if (!is_blank(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    // The last word has no blank after it to close it. Runs of blanks produce no empty words.
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

}  // namespace velumo::engine
