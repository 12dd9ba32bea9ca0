#pragma once
// Failures carry the Turkish message written for the user; callers show what() as it stands.
// A library's own words about what went wrong travel with it as the detail: velumo-cli prints them
// on a second line, the window writes them to the standard error stream.

#include <stdexcept>
#include <string>
#include <utility>

namespace velumo {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::string detail = {})
        : std::runtime_error(message), detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

// An operation stopped at the user's request: rolled back, reported to nobody.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace velumo
