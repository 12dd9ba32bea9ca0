#pragma once
// Failures carry the Turkish message written for the user; callers show what() as it stands.

#include <stdexcept>
#include <string>

namespace velumo {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// An operation stopped at the user's request: rolled back, reported to nobody.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace velumo
