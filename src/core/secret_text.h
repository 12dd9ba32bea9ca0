#pragma once
// Text that must not stay behind in memory once used, such as a password: its characters are
// overwritten when it goes. It is neither copied nor moved (a moved short string leaves its
// characters in the source), so it is filled in place through text().

#include <string>

namespace velumo {

class SecretText {
public:
    SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText();

    std::string& text() noexcept { return text_; }
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

}  // namespace velumo
