#include "page_ranges.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace velumo::engine {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A typed whole number. Its value is clamped far beyond any page count, so comparisons stay right
// for numbers of any length; the text is kept for the message.
struct Number {
    std::int64_t value = 0;
    std::string text;  // as a plain integer: sign only when negative, no leading zeros
};

constexpr std::int64_t kClamp = std::int64_t{1} << 40;

std::optional<Number> whole_number(std::string_view s) {
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    s.remove_prefix(std::min(s.find_first_not_of('0'), s.size() - 1));
    Number n;
    for (char c : s)
        n.value = std::min(n.value * 10 + (c - '0'), kClamp);
    if (negative && n.value != 0) {
        n.value = -n.value;
        n.text = "-";
    }
    n.text += s;
    return n;
}

struct Piece {
    Number first;
    Number last;
};

Piece parse_piece(std::string_view piece) {
    std::size_t hyphen = piece.find('-');
    auto a = whole_number(piece.substr(0, hyphen));
    auto b = hyphen == std::string_view::npos ? a : whole_number(piece.substr(hyphen + 1));
    if (!a || !b)
        throw Failure("Sayfa aralığında geçersiz sayı: " + std::string(piece));
    if (b->value < a->value)
        std::swap(a, b);
    return {*a, *b};
}

}  // namespace

Failure missing_page(const std::string& number) { return Failure("Sayfa " + number + " bu belgede yok."); }

std::vector<int> parse_ranges(std::string_view text, int page_count) {
    if (trimmed(text).empty())
        throw Failure("Sayfa aralığı yazın. Örnek: 1-3, 5");

    // Every piece is parsed before any page is checked, so a malformed piece wins.
    std::vector<Piece> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view piece = trimmed(text.substr(start, comma - start));
        if (!piece.empty())
            pieces.push_back(parse_piece(piece));
        start = comma + 1;
    }

    std::vector<int> indexes;
    std::unordered_set<int> taken;  // grows with the result, not with the page count a file claims
    for (const Piece& p : pieces) {
        // Walking upwards, the first page outside 1..n is an end, or n + 1 for a range running past n.
        if (p.first.value < 1 || p.first.value > page_count)
            throw missing_page(p.first.text);
        if (p.last.value > page_count)
            throw missing_page(std::to_string(page_count + 1));
        for (auto number = p.first.value; number <= p.last.value; ++number)
            if (taken.insert(static_cast<int>(number - 1)).second)
                indexes.push_back(static_cast<int>(number - 1));
    }
    if (indexes.empty())
        throw Failure("Geçerli sayfa seçilmedi.");
    return indexes;
}

}  // namespace velumo::engine
