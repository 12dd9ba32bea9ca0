/*
 * Finds identity numbers, IBANs, phone numbers, e-mail addresses, card numbers and dates in a
 * page's text. find_pattern picks one scanner per pattern; each scanner collects a candidate from
 * the characters and then tests it by check digits, by length and prefix, by the shape of the
 * domain or against the calendar. Results are half-open ranges of code point indexes, in text
 * order and without overlap within one pattern. The scanners keep no state between calls, and the
 * valid_ functions can be used alone on bare digits.
 */
#include "personal_data.h"

#include <array>
#include <string>

#include "engine/base/loose_text.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_word_char(char32_t c) { return is_digit(c) || is_letter(c); }
int digit(char32_t c) { return static_cast<int>(c - U'0'); }

// Together with bounded_right this keeps a match from starting or ending inside a longer word or
// number; the ends of the text count as boundaries.
bool bounded_left(std::u32string_view text, std::size_t begin) { return begin == 0 || !is_word_char(text[begin - 1]); }
bool bounded_right(std::u32string_view text, std::size_t end) { return end >= text.size() || !is_word_char(text[end]); }

// A maximal run of ASCII digits.
struct Group {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<Group> digit_groups(std::u32string_view text) {
    std::vector<Group> groups;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        Group group{i, i};
        while (group.end < text.size() && is_digit(text[group.end]))
            ++group.end;
        groups.push_back(group);
        i = group.end;
    }
    return groups;
}

// Whether two groups belong to one written number: between them one or two separator characters.
bool joined(std::u32string_view text, const Group& left, const Group& right, std::u32string_view separators) {
    // Neighbouring groups have at least one character between them, since each is maximal.
    // Allowing two covers pairs such as the ") " in "(0532) 123".
    const std::size_t gap = right.begin - left.end;
    if (gap < 1 || gap > 2)
        return false;
    for (std::size_t i = left.end; i < right.begin; ++i)
        if (separators.find(text[i]) == std::u32string_view::npos)
            return false;
    return true;
}

// Numbers written as digit groups joined by separators: from each group that starts a word, the
// groups that follow are taken one by one (up to max_digits digits); the first span that
// accept(digits, first group, last group) turns into a range is a hit, and the search goes on
// after it.
template <class Accept>
std::vector<TextRange> grouped_numbers(std::u32string_view text, std::u32string_view separators, std::size_t max_digits,
                                       Accept accept) {
    const std::vector<Group> groups = digit_groups(text);
    std::vector<TextRange> hits;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Only the first group needs this test; later ones are preceded by a separator that joined
        // has checked.
        if (!bounded_left(text, groups[i].begin))
            continue;
        std::u32string digits;
        for (std::size_t j = i; j < groups.size(); ++j) {
            if (j > i && !joined(text, groups[j - 1], groups[j], separators))
                break;
            digits.append(text.substr(groups[j].begin, groups[j].end - groups[j].begin));
            // Digits only grow with each further group, so no longer span from this start can fit
            // either.
            if (digits.size() > max_digits)
                break;
            if (!bounded_right(text, groups[j].end))
                continue;
            // The shortest accepted span wins. For a card written 4-4-4-4, accept sees 4, 8, 12
            // and then 16 digits, and can first say yes at 16.
            if (auto hit = accept(digits, groups[i], groups[j])) {
                hits.push_back(*hit);
                // Steps over the groups the hit used up, so that no second hit starts inside it;
                // the loop's own ++i then leaves the last of them.
                while (i + 1 < groups.size() && groups[i + 1].begin < hit->end)
                    ++i;
                break;
            }
        }
    }
    return hits;
}

std::vector<TextRange> identity_numbers(std::u32string_view text) {
    // accept is also called for shorter spans, so the length is tested here; nullopt tells
    // grouped_numbers to try one more group.
    return grouped_numbers(text, U" -", 11, [&](const std::u32string& digits, Group first, Group last) {
        return digits.size() == 11 && valid_tckn(digits) ? std::optional(TextRange{first.begin, last.end})
                                                         : std::nullopt;
    });
}

std::vector<TextRange> card_numbers(std::u32string_view text) {
    // Lengths from 13 to 19 digits qualify: the lower bound is tested here, the upper one is the
    // max_digits argument.
    return grouped_numbers(text, U" -", 19, [&](const std::u32string& digits, Group first, Group last) {
        return digits.size() >= 13 && valid_luhn(digits) ? std::optional(TextRange{first.begin, last.end})
                                                         : std::nullopt;
    });
}

// +90, 0090 or 0, then an area or mobile code (2xx to 5xx) and seven digits.
std::vector<TextRange> phone_numbers(std::u32string_view text) {
    // The limit of 14 is the longest form, 0090 and ten digits.
    return grouped_numbers(text, U" -.()/", 14, [&](const std::u32string& digits, Group first, Group last) {
        std::size_t begin = first.begin;
        // "(0532) 123 45 67": the opening parenthesis belongs to the number.
        if (begin > 0 && text[begin - 1] == U'(')
            --begin;
        // Looked up after the parenthesis step, so a plus in front of "(" is seen as well.
        const bool plus = begin > 0 && text[begin - 1] == U'+';
        std::u32string_view national;
        // The prefix must fit both the digit count and the plus: "+90 532 123 45 67" has 12 digits
        // and leaves 5321234567, while "0532 123 45 67" has 11 and leaves the same ten. Any other
        // combination leaves national empty and fails the size test below.
        if (plus && digits.size() == 12 && digits.starts_with(U"90"))
            national = std::u32string_view(digits).substr(2);
        else if (!plus && digits.size() == 14 && digits.starts_with(U"0090"))
            national = std::u32string_view(digits).substr(4);
        else if (!plus && digits.size() == 11 && digits[0] == U'0')
            national = std::u32string_view(digits).substr(1);
        // The size is tested first, which keeps national[0] from being read on an empty view.
        if (national.size() != 10 || national[0] < U'2' || national[0] > U'5')
            return std::optional<TextRange>();
        return std::optional(TextRange{plus ? begin - 1 : begin, last.end});
    });
}

// "TR" and 24 digits, in groups of any size joined by single spaces.
std::vector<TextRange> ibans(std::u32string_view text) {
    std::vector<TextRange> hits;
    // The bound keeps both text[i + 1] and text[i + 2] readable.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if ((text[i] != U'T' && text[i] != U't') || (text[i + 1] != U'R' && text[i + 1] != U'r') ||
            !bounded_left(text, i))
            continue;
        std::size_t at = i + 2;
        if (text[at] == U' ')
            ++at;
        std::u32string digits;
        std::size_t end = at;
        while (end < text.size() && digits.size() < 24) {
            if (is_digit(text[end])) {
                // A space is passed over only when a digit follows it and at least one digit came
                // before, so double spaces end the number and end stops right after a digit.
                digits.push_back(text[end++]);
            } else if (text[end] == U' ' && end + 1 < text.size() && is_digit(text[end + 1]) && end > at) {
                ++end;
            } else {
                break;
            }
        }
        // Collection stops at 24 digits, so a 25th digit is caught by bounded_right and rejects
        // the candidate instead of being cut off.
        if (digits.size() == 24 && bounded_right(text, end) && valid_iban_tr(digits)) {
            hits.push_back({i, end});
            // The loop's ++i also skips the character at end, which loses nothing: bounded_right
            // has shown that it is not a word character.
            i = end;
        }
    }
    return hits;
}

bool email_local_char(char32_t c) {
    return (c < 128 && is_word_char(c)) || c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
}
bool email_domain_char(char32_t c) { return (c < 128 && is_word_char(c)) || c == U'-'; }

std::vector<TextRange> emails(std::u32string_view text) {
    std::vector<TextRange> hits;
    // The end of the last hit; the local part of the next address may not reach back over it.
    std::size_t next_free = 0;
    for (std::size_t at = text.find(U'@'); at != std::u32string_view::npos; at = text.find(U'@', at + 1)) {
        std::size_t begin = at;
        while (begin > next_free && email_local_char(text[begin - 1]))
            --begin;
        // A local part may not begin with a dot, so dots picked up by the backward walk, as from
        // an ellipsis before the address, are dropped.
        while (begin < at && text[begin] == U'.')
            ++begin;
        // Labels separated by dots; the last one, the top-level domain, two letters or more.
        std::size_t end = at + 1, labels = 0, last_label = end;
        while (end < text.size()) {
            std::size_t label_end = end;
            while (label_end < text.size() && email_domain_char(text[label_end]))
                ++label_end;
            if (label_end == end)
                break;
            ++labels;
            last_label = end;
            end = label_end;
            if (end + 1 < text.size() && text[end] == U'.' && email_domain_char(text[end + 1]))
                ++end;
            else
                break;
        }
        bool letters_only = end - last_label >= 2;
        for (std::size_t i = last_label; i < end && letters_only; ++i)
            letters_only = is_letter(text[i]);
        if (begin < at && labels >= 2 && letters_only) {
            hits.push_back({begin, end});
            next_free = end;
        }
    }
    return hits;
}

int days_in_month(int month, int year) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The month is checked before days_in_month is called, because that function indexes its table
// with month - 1.
bool valid_date(int day, int month, int year) {
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(month, year);
}

// The number written by the digits from `at` on (at most max_digits of them); `at` moves past it.
std::optional<int> read_number(std::u32string_view text, std::size_t& at, std::size_t min_digits,
                               std::size_t max_digits) {
    // Works on a local index, so a failed read leaves `at` where it was.
    std::size_t end = at;
    int value = 0;
    while (end < text.size() && is_digit(text[end]) && end - at < max_digits)
        value = value * 10 + digit(text[end++]);
    // A digit still following means the number is longer than max_digits; it is refused whole, so
    // "12345" is not read as 1234.
    if (end - at < min_digits || (end < text.size() && is_digit(text[end])))
        return std::nullopt;
    at = end;
    return value;
}

const std::array<std::string_view, 12> kMonths{"ocak",   "şubat",   "mart",  "nisan", "mayıs", "haziran",
                                               "temmuz", "ağustos", "eylül", "ekim",  "kasım", "aralık"};

// The month a word names ("Mart", "MART"), from 1; 0 when it names none.
int month_named(std::u32string_view word) {
    // Both sides go through loose, so the names in kMonths and the word are compared in the same
    // folded form.
    const std::string folded = loose(utf8_of(word));
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (folded == loose(kMonths[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// 05.03.2024, 5/3/2024, 05-03-24, 2024-03-05 and 5 Mart 2024.
std::optional<std::size_t> date_at(std::u32string_view text, std::size_t begin) {
    std::size_t at = begin;
    // Up to four digits are read because this may be a day or a year; the count decides which. A
    // three-digit value goes on as a day and fails in valid_date.
    const auto first = read_number(text, at, 1, 4);
    if (!first || at >= text.size())
        return std::nullopt;
    const char32_t sep = text[at];
    if (at - begin == 4) {  // year first: only the ISO form
        std::size_t i = at + 1;
        if (sep != U'-')
            return std::nullopt;
        const auto month = read_number(text, i, 2, 2);
        if (!month || i >= text.size() || text[i] != U'-')
            return std::nullopt;
        ++i;
        const auto day = read_number(text, i, 2, 2);
        return day && valid_date(*day, *month, *first) ? std::optional(i) : std::nullopt;
    }
    if (sep == U'.' || sep == U'/' || sep == U'-') {
        std::size_t i = at + 1;
        const auto month = read_number(text, i, 1, 2);
        // The second separator must equal the first, so "05.03/2024" is refused.
        if (!month || i >= text.size() || text[i] != sep)
            return std::nullopt;
        // i is moved past the separator before its value is kept, so year_begin marks the first
        // digit of the year.
        const std::size_t year_begin = ++i;
        const auto year = read_number(text, i, 2, 4);
        if (!year || i - year_begin == 3)
            return std::nullopt;
        // Two digits mean this century: "24" becomes 2024. Three-digit years were turned away
        // above, and the digit count is used instead of the value so that "0024" stays the year
        // 24.
        const int full_year = i - year_begin == 2 ? 2000 + *year : *year;
        return valid_date(*first, *month, full_year) ? std::optional(i) : std::nullopt;
    }
    if (sep == U' ') {
        std::size_t word_end = at + 1;
        while (word_end < text.size() && is_letter(text[word_end]))
            ++word_end;
        // With no letters after the space the word is empty and no month is expected to match,
        // which ends the attempt.
        const int month = month_named(text.substr(at + 1, word_end - at - 1));
        if (month == 0 || word_end >= text.size() || text[word_end] != U' ')
            return std::nullopt;
        std::size_t i = word_end + 1;
        const auto year = read_number(text, i, 4, 4);
        return year && valid_date(*first, month, *year) ? std::optional(i) : std::nullopt;
    }
    return std::nullopt;
}

std::vector<TextRange> dates(std::u32string_view text) {
    std::vector<TextRange> hits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_digit(text[i]) || !bounded_left(text, i))
            continue;
        if (auto end = date_at(text, i); end && bounded_right(text, *end)) {
            hits.push_back({i, *end});
            // The character at *end is no word character, so skipping it with the loop's ++i
            // cannot hide the start of another date.
            i = *end;
        }
    }
    return hits;
}

}  // namespace

// The match is exact, including case; an unknown name gives nullopt.
std::optional<DataPattern> pattern_named(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, DataPattern>, 6> names{{{"tckn", DataPattern::tckn},
                                                                                    {"iban", DataPattern::iban},
                                                                                    {"telefon", DataPattern::phone},
                                                                                    {"eposta", DataPattern::email},
                                                                                    {"kart", DataPattern::card},
                                                                                    {"tarih", DataPattern::date}}};
    for (const auto& [n, pattern] : names)
        if (n == name)
            return pattern;
    return std::nullopt;
}

std::string_view pattern_label(DataPattern pattern) {
    switch (pattern) {
    case DataPattern::tckn:
        return "T.C. kimlik numarası";
    case DataPattern::iban:
        return "IBAN (TR)";
    case DataPattern::phone:
        return "Telefon numarası";
    case DataPattern::email:
        return "E-posta adresi";
    case DataPattern::card:
        return "Kredi kartı numarası";
    case DataPattern::date:
        return "Tarih";
    }
    // Reached only for a value that none of the cases handles.
    return "";
}

std::vector<TextRange> find_pattern(DataPattern pattern, std::u32string_view text) {
    switch (pattern) {
    case DataPattern::tckn:
        return identity_numbers(text);
    case DataPattern::iban:
        return ibans(text);
    case DataPattern::phone:
        return phone_numbers(text);
    case DataPattern::email:
        return emails(text);
    case DataPattern::card:
        return card_numbers(text);
    case DataPattern::date:
        return dates(text);
    }
    return {};
}

// The size is tested before digits[0] is read, so an empty view is simply invalid.
bool valid_tckn(std::u32string_view digits) {
    if (digits.size() != 11 || digits[0] == U'0')
        return false;
    for (char32_t c : digits)
        if (!is_digit(c))
            return false;
    int odd = 0, even = 0;
    for (std::size_t i = 0; i < 9; ++i)
        (i % 2 == 0 ? odd : even) += digit(digits[i]);
    // The difference can be negative, and % keeps the sign in C++, so 10 is added before the
    // second remainder. For 10000000146, odd = 2 and even = 0, so the tenth digit is 14 % 10 = 4
    // and the eleventh (2 + 0 + 4) % 10 = 6.
    const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    const int eleventh = (odd + even + tenth) % 10;
    return digit(digits[9]) == tenth && digit(digits[10]) == eleventh;
}

bool valid_luhn(std::u32string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!is_digit(digits[i]))
            return false;
        // Counts from the right, where the check digit stands, so the doubling falls on the same
        // places whatever the length. For "18" the 8 stays, the 1 becomes 2, and the sum 10
        // passes.
        int d = digit(digits[digits.size() - 1 - i]);
        if (i % 2 == 1 && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return !digits.empty() && sum % 10 == 0;
}

bool valid_iban_tr(std::u32string_view digits) {
    if (digits.size() != 24)
        return false;
    // The country code and check digits go to the end, letters as numbers: T = 29, R = 27.
    const std::u32string moved = std::u32string(digits.substr(2)) + U"2927" + std::u32string(digits.substr(0, 2));
    // The remainder is carried digit by digit because the 28-digit number fits no built-in
    // integer; rest stays below 97, so each step is at most 969. For 33 0006 1005 1978 6457 8413
    // 26 the digits run 0006100519786457841326, 2927, 33 and leave 1.
    int rest = 0;
    for (char32_t c : moved) {
        if (!is_digit(c))
            return false;
        rest = (rest * 10 + digit(c)) % 97;
    }
    return rest == 1;
}

}  // namespace velumo::engine
