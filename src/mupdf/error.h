#pragma once
// Errors raised by MuPDF, carried as C++ exceptions.

#include <stdexcept>
#include <string>

namespace velumo::mu {

// MuPDF's message and error code (FZ_ERROR_*). Higher layers put a Turkish message in front of it
// where the rules name one.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace velumo::mu
