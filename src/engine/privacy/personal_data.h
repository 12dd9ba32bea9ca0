#pragma once
// Personal data in running text: Turkish identity numbers, Turkish IBANs, phone numbers, e-mail
// addresses, card numbers and dates, found with their check digits verified. The text is a
// page's words joined by single spaces, so a number broken at a line end or written in groups
// is found whole.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace velumo::engine {

enum class DataPattern { tckn, iban, phone, email, card, date };

// The command-line names: "tckn", "iban", "telefon", "eposta", "kart", "tarih".
std::optional<DataPattern> pattern_named(std::string_view name);
// As the window lists them: "T.C. kimlik numarası", "IBAN (TR)", ...
std::string_view pattern_label(DataPattern pattern);

// Half-open ranges of code points.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Every occurrence of the pattern in the text, in order, none overlapping another.
std::vector<TextRange> find_pattern(DataPattern pattern, std::u32string_view text);

// The checks, on the digits alone.
bool valid_tckn(std::u32string_view digits);     // 11 digits, the first not 0, both check digits right
bool valid_luhn(std::u32string_view digits);     // the card numbers' check digit
bool valid_iban_tr(std::u32string_view digits);  // the 24 digits after "TR", mod 97 as the standard says

}  // namespace velumo::engine
