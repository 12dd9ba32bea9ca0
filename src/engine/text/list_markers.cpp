/*
 * Recognises the bullet or number a line starts with and measures it in bytes. list_marker skips
 * leading blanks, then tries the known bullets, the dashes and asterisk, and last the numbers;
 * these paths share finished, which demands text after the marker and sets its length. The tests
 * run on code points, so positions are turned back into UTF-8 byte counts at the end.
 */
#include "list_markers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

// Word draws its bullets with Symbol and Wingdings glyphs whose ToUnicode maps give private codes.
constexpr std::array<std::pair<char32_t, char32_t>, 4> PRIVATE_BULLETS = {{
    {U'\uF0B7', U'\u2022'},  // Symbol bullet
    {U'\uF0A7', U'\u25AA'},  // Wingdings small square
    {U'\uF0D8', U'\u27A2'},  // Wingdings arrowhead
    {U'\uF076', U'\u2756'},  // Wingdings diamond
}};

// The real bullets of PRIVATE_BULLETS must be listed here too, because list_marker searches after
// translating the private code.
constexpr std::array<char32_t, 18> BULLETS = {U'\u2022', U'\u25E6', U'\u25AA', U'\u25AB', U'\u2023', U'\u2043',
                                              U'\u25CF', U'\u25CB', U'\u25A0', U'\u25A1', U'\u25B8', U'\u25BA',
                                              U'\u25B6', U'\u27A2', U'\u27A4', U'\u2713', U'\u2714', U'\u2756'};

char32_t real_bullet(char32_t c) {
    for (const auto& [code, bullet] : PRIVATE_BULLETS)
        if (c == code)
            return bullet;
    return c;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The bytes of text's first n code points.
std::size_t bytes_of(const std::u32string& points, std::size_t n) {
    std::string prefix;
    for (std::size_t i = 0; i < n && i < points.size(); ++i)
        append_utf8(prefix, points[i]);
    return prefix.size();
}

// The marker ends at `end` (code points); blanks must follow, then more text.
std::optional<ListMarker> finished(ListMarker marker, const std::u32string& points, std::size_t end, bool needs_blank) {
    std::size_t after = end;
    while (after < points.size() && is_blank(points[after]))
        ++after;
    // A marker with nothing after it is no item. With needs_blank, "-5" and "3.640" are refused as
    // well, while "•Elma" passes without it.
    if (after == points.size() || (needs_blank && after == end))
        return std::nullopt;
    marker.length = bytes_of(points, after);
    return marker;
}

std::optional<ListMarker> numbered(const std::u32string& points) {
    std::size_t at = 0;
    const char32_t open = !points.empty() && (points[0] == '(' || points[0] == '[') ? points[0] : 0;
    const bool parenthesised = open != 0;
    if (parenthesised)
        ++at;
    ListMarker marker;
    const std::size_t digits_start = at;
    // At most three digits are taken: in "2024." the 4 is left where the closing sign should be,
    // so a year starts no item.
    while (at < points.size() && is_digit(points[at]) && at - digits_start < 3)
        marker.number = marker.number * 10 + static_cast<int>(points[at++] - '0');
    if (at > digits_start) {
        marker.kind = ListKind::decimal;
    } else if (at < points.size() && points[at] >= 'a' && points[at] <= 'z') {
        // One letter makes the number, "c" giving 3; in "ab)" the b stands where the closing sign
        // should be and the marker is refused.
        marker.kind = ListKind::lower_letter;
        marker.number = static_cast<int>(points[at++] - 'a') + 1;
    } else if (at < points.size() && points[at] >= 'A' && points[at] <= 'Z') {
        marker.kind = ListKind::upper_letter;
        marker.number = static_cast<int>(points[at++] - 'A') + 1;
    } else {
        return std::nullopt;
    }
    // Items count from 1, so "0." is refused.
    if (at == points.size() || marker.number == 0)
        return std::nullopt;
    const char32_t close = points[at];
    // "A. Yılmaz" is a name, and "3.640" a number (no blank follows); neither starts an item.
    const bool closes = parenthesised ? close == (open == '(' ? U')' : U']')
                                      : close == ')' || (close == '.' && marker.kind != ListKind::upper_letter);
    // "[a]" is no reference number.
    if (!closes || (open == '[' && marker.kind != ListKind::decimal))
        return std::nullopt;
    marker.format = open == '[' ? "[%1]" : parenthesised ? "(%1)" : close == ')' ? "%1)" : "%1.";
    return finished(std::move(marker), points, at + 1, true);
}

}  // namespace

std::optional<ListMarker> list_marker(std::string_view text) {
    const std::u32string points = code_points(text);
    std::size_t start = 0;
    while (start < points.size() && is_blank(points[start]))
        ++start;
    if (start == points.size())
        return std::nullopt;
    const std::u32string rest = points.substr(start);
    const char32_t first = real_bullet(rest[0]);
    std::optional<ListMarker> marker;
    if (std::find(BULLETS.begin(), BULLETS.end(), first) != BULLETS.end()) {
        marker = finished(ListMarker{ListKind::bullet, 0, {}, first, false, 0}, rest, 1, false);
    } else if (first == '-' || first == '*' || first == U'\u2013' || first == U'\u2014') {
        // The three dashes are all reported as U+2013, so items written with different dashes
        // compare equal; the asterisk stays itself.
        marker =
            finished(ListMarker{ListKind::bullet, 0, {}, first == '*' ? first : U'\u2013', true, 0}, rest, 1, true);
    } else {
        marker = numbered(rest);
    }
    // finished measured from the first non-blank, so the leading blanks are added: "  3. Elma" has
    // 3 bytes for "3. " and 2 before it, 5 in all.
    if (marker)
        marker->length += bytes_of(points, start);
    return marker;
}

// The private codes and their bullets take three UTF-8 bytes alike, so byte offsets into valid
// text still hold in the result.
std::string with_real_bullets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : code_points(text))
        append_utf8(out, real_bullet(c));
    return out;
}

}  // namespace velumo::engine
