/*
 * Converts between UTF-8 and code points and tells blank text from visible. Reading goes through
 * Qt, with code_points() feeding both is_blank_text() and code_point_count(), while append_utf8()
 * encodes by hand.
 */
#include "unicode_text.h"

#include <QChar>
#include <QList>
#include <QString>

namespace velumo::engine {

namespace {
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

// QChar::isSpace() does not count the zero width space U+200B, so it is named here; trimmed()
// leaves it in place.
bool is_blank(char32_t c) { return c == 0 || QChar::isSpace(c) || c == 0x200B; }

bool is_blank_text(std::string_view text) {
    for (char32_t c : code_points(text))
        if (!is_blank(c))
            return false;
    // Empty text has no code point to fail the test, so it counts as blank.
    return true;
}

std::string trimmed(std::string_view text) { return qt(text).trimmed().toStdString(); }

int code_point_count(std::string_view text) { return static_cast<int>(code_points(text).size()); }

std::u32string code_points(std::string_view text) {
    const QList<uint> ucs4 = qt(text).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past 0x10FFFF have no valid UTF-8 form and become U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC.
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

}  // namespace velumo::engine
