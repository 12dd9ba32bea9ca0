#include "unicode_text.h"

#include <QChar>
#include <QList>
#include <QString>

namespace velumo::engine {

namespace {
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

bool is_blank(char32_t c) { return c == 0 || QChar::isSpace(c) || c == 0x200B; }

bool is_lower_letter(char32_t c) { return QChar::isLower(c); }

bool is_letter(char32_t c) { return QChar::isLetter(c); }

bool is_blank_text(std::string_view text) {
    for (char32_t c : code_points(text))
        if (!is_blank(c))
            return false;
    return true;
}

std::string trimmed(std::string_view text) { return qt(text).trimmed().toStdString(); }

int code_point_count(std::string_view text) { return static_cast<int>(code_points(text).size()); }

std::u32string code_points(std::string_view text) {
    const QList<uint> ucs4 = qt(text).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

void append_utf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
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
    static constexpr Composition kLetters[] = {
        {U's', 0x00B8, U'ş'}, {U'S', 0x00B8, U'Ş'}, {U'c', 0x00B8, U'ç'}, {U'C', 0x00B8, U'Ç'},
        {U'g', 0x02D8, U'ğ'}, {U'G', 0x02D8, U'Ğ'}, {U'I', 0x02D9, U'İ'},
        {U's', 0x0327, U'ş'}, {U'S', 0x0327, U'Ş'}, {U'c', 0x0327, U'ç'}, {U'C', 0x0327, U'Ç'},
        {U'g', 0x0306, U'ğ'}, {U'G', 0x0306, U'Ğ'}, {U'I', 0x0307, U'İ'},
    };
    const std::u32string in = code_points(text);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (i + 1 < in.size()) {
            for (const auto& k : kLetters) {
                if (k.base == c && k.accent == in[i + 1]) {
                    c = k.letter;
                    ++i;
                    break;
                }
            }
        }
        append_utf8(out, c);
    }
    return out;
}

}  // namespace velumo::engine
