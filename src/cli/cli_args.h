#pragma once
// The command line of one velumo-cli command: positional arguments, options with a value
// ("--page 2", "-o out.pdf") and flags ("--json"). After "--" every token is positional, so a file
// named "-odd-name.pdf" can be given. Values are parsed without the locale.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace velumo::cli {

// A malformed command line: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::vector<std::string_view> with_value;  // names without dashes; "o" stands for -o
    std::vector<std::string_view> flags;
};

class Args {
public:
    // Throws UsageError for an unknown option, a missing value or a wrong number of positionals
    // (exactly `positionals`, or at least that many with more_positionals).
    Args(const std::vector<std::string>& tokens, const OptionSpec& options, std::size_t positionals,
         bool more_positionals = false);

    const std::string& positional(std::size_t i) const { return positionals_.at(i); }
    const std::vector<std::string>& positionals() const { return positionals_; }
    bool has(std::string_view flag) const { return flags_.count(std::string(flag)) != 0; }
    // The option's value; the last one when it was given more than once.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> values(std::string_view name) const;
    std::string require(std::string_view name) const;

    // Typed options; each throws UsageError naming the option when it is missing or malformed.
    // --page N, counted from 1, returned from 0; a page the document lacks is a Failure.
    int page_index(int page_count) const;
    double number(std::string_view name) const;
    int integer(std::string_view name) const;
    // integer(name) when given, else fallback; a value outside low-high is a usage error.
    int integer_in(std::string_view name, int fallback, int low, int high) const;
    Point point(std::string_view name) const;                // "x,y"
    Rect rect(std::string_view name) const;                  // "x0,y0,x1,y1"
    std::vector<Point> points(std::string_view name) const;  // "x,y;x,y;..."
    std::vector<int> integers(std::string_view name) const;  // "3,1,2"
    Rgb color(std::string_view name) const;                  // "r,g,b", each 0-1
    // One item a line, each trimmed, empty lines left out; nothing when the option is not given.
    std::vector<std::string> lines(std::string_view name) const;

private:
    std::vector<std::string> positionals_;
    std::map<std::string, std::vector<std::string>> values_;
    std::set<std::string> flags_;
};

// Parses a number the way PDF and the command line write it ("1.5"), whatever the locale.
std::optional<double> parse_number(std::string_view text);

}  // namespace velumo::cli
