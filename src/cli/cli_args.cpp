/*
 * Turns the tokens of one command line into positionals, options with values and flags, then
 * converts option values to typed ones on request. The constructor sorts every token by the
 * command's option spec and checks the number of positionals, so an unknown option or a missing
 * value is refused before any getter runs. Values stay as text until a typed getter asks for them,
 * and a malformed number is therefore reported only then. The getters for doubles, points,
 * rectangles, colours and integer lists share one comma-list parser, while single integers are
 * parsed separately and more strictly.
 */
#include "cli_args.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/errors.h"

namespace velumo::cli {

namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives the spelling used on the command line, for error messages: "o" becomes "-o" and "page"
// becomes "--page".
std::string dashed(std::string_view name) { return (name.size() == 1 ? "-" : "--") + std::string(name); }

// Keeps empty parts, so n separators give n + 1 parts and an empty text gives one empty part. The
// parts are views into text and own nothing.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Parses a comma list; a count of 0 accepts any length. Since split returns at least one part and
// an empty part is no number, a list that is returned is never empty.
std::vector<double> numbers(std::string_view text, std::string_view option, std::size_t count) {
    auto parts = split(text, ',');
    std::vector<double> values;
    for (auto part : parts) {
        auto v = parse_number(trimmed(part));
        if (!v)
            break;
        values.push_back(*v);
    }
    // Stopping at the first bad part leaves fewer values than parts: "1,,2" gives 1 value for 3
    // parts and is refused here.
    if (values.size() != parts.size() || (count && values.size() != count))
        throw UsageError(dashed(option) +
                         (count ? " için " + std::to_string(count) + " sayı gerekir: " : " sayılar bekliyor: ") +
                         std::string(text));
    return values;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
    // std::from_chars does not take a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, which refuses "1.5x". from_chars also reads "inf" and "nan",
    // hence the finiteness test.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Args::Args(const std::vector<std::string>& tokens, const OptionSpec& options, std::size_t positionals,
           bool more_positionals) {
    bool options_ended = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (!options_ended && token == "--") {  // what follows is positional, "-odd-name.pdf" too
            options_ended = true;
            continue;
        }
        if (options_ended) {
            positionals_.push_back(token);
            continue;
        }
        bool long_option = token.size() > 2 && token.compare(0, 2, "--") == 0;
        // Only a dash and one other character make a short option; a lone "-" or a longer "-abc"
        // falls through to the positionals.
        bool short_option = token.size() == 2 && token[0] == '-' && token[1] != '-';
        if (!long_option && !short_option) {
            positionals_.push_back(token);
            continue;
        }
        std::string name = token.substr(long_option ? 2 : 1);
        if (listed(options.flags, name)) {
            flags_.insert(name);
        } else if (listed(options.with_value, name)) {
            if (i + 1 >= tokens.size())
                throw UsageError(token + " bir değer bekliyor.");
            // The next token is taken as it stands, even with a leading dash, so "--rect
            // -5,0,10,10" works. Advancing i keeps the loop from reading it again as an option.
            values_[name].push_back(tokens[++i]);
        } else {
            throw UsageError("Bilinmeyen seçenek: " + token);
        }
    }
    if (more_positionals ? positionals_.size() < positionals : positionals_.size() != positionals)
        throw UsageError((more_positionals ? "En az " : "Beklenen ") + std::to_string(positionals) +
                         " argüman, verilen " + std::to_string(positionals_.size()) + ".");
}

std::optional<std::string> Args::value(std::string_view name) const {
    auto it = values_.find(std::string(name));
    if (it == values_.end())
        return std::nullopt;
    // back() is valid because the constructor creates an entry only while adding a value to it.
    return it->second.back();
}

std::vector<std::string> Args::values(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::string Args::require(std::string_view name) const {
    auto v = value(name);
    if (!v)
        throw UsageError(dashed(name) + " gerekli.");
    return *v;
}

double Args::number(std::string_view name) const { return numbers(require(name), name, 1)[0]; }

// Takes digits with an optional minus sign and nothing else: "+3", " 3", "3.0" and a number too
// large for int are all refused.
int Args::integer(std::string_view name) const {
    std::string text = require(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError(dashed(name) + " bir tam sayı bekliyor: " + text);
    return value;
}

int Args::integer_in(std::string_view name, int fallback, int low, int high) const {
    // Tested first because integer() throws when the option is missing; a malformed value still
    // throws instead of giving the fallback.
    if (!value(name))
        return fallback;
    const int v = integer(name);
    if (v < low || v > high)
        throw UsageError(dashed(name) + " " + std::to_string(low) + " ile " + std::to_string(high) +
                         " arasında olmalı.");
    return v;
}

int Args::page_index(int page_count) const {
    int page = integer("page");
    if (page < 1 || page > page_count)
        throw Failure("Sayfa " + std::to_string(page) + " bu belgede yok.");
    return page - 1;
}

Point Args::point(std::string_view name) const {
    auto v = numbers(require(name), name, 2);
    return {v[0], v[1]};
}

Rect Args::rect(std::string_view name) const {
    auto v = numbers(require(name), name, 4);
    return {v[0], v[1], v[2], v[3]};
}

std::vector<Point> Args::points(std::string_view name) const {
    std::vector<Point> result;
    // The text outlives the views split makes into it; a temporary in the loop's head would not.
    const std::string text = require(name);
    for (auto pair : split(text, ';')) {
        // Blank pairs are skipped, so a trailing semicolon does no harm: "1,2;3,4;" gives two
        // points.
        if (trimmed(pair).empty())
            continue;
        auto v = numbers(pair, name, 2);
        result.push_back({v[0], v[1]});
    }
    // Reached with no points when the text holds only semicolons and spaces.
    if (result.empty())
        throw UsageError(dashed(name) + " en az bir nokta bekliyor.");
    return result;
}

std::vector<int> Args::integers(std::string_view name) const {
    std::vector<int> result;
    for (double v : numbers(require(name), name, 0)) {
        // Parsing goes through double, so "3.0" passes as 3 and "3.5" is refused. The limit keeps
        // the cast below within a 32-bit int.
        if (v != std::floor(v) || std::fabs(v) > 1e9)
            throw UsageError(dashed(name) + " tam sayılar bekliyor.");
        result.push_back(static_cast<int>(v));
    }
    return result;
}

Rgb Args::color(std::string_view name) const {
    auto v = numbers(require(name), name, 3);
    for (double c : v)
        if (c < 0 || c > 1)
            throw UsageError(dashed(name) + " bileşenleri 0 ile 1 arasında olmalı.");
    return {v[0], v[1], v[2]};
}

std::vector<std::string> Args::lines(std::string_view name) const {
    std::vector<std::string> items;
    const std::optional<std::string> text = value(name);
    if (!text)
        return items;
    for (std::string_view line : split(*text, '\n')) {
        // Carriage returns are stripped at the end of a line, so text with Windows line breaks
        // gives the same items.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty())
            items.emplace_back(line);
    }
    return items;
}

}  // namespace velumo::cli
