#include "secret_text.h"

namespace velumo {

// Room for any typed password, so that filling it does not reallocate and leave a copy behind.
SecretText::SecretText() { text_.reserve(1024); }

SecretText::~SecretText() {
    // volatile, so that the compiler cannot drop stores to memory about to be freed.
    // Grown to its capacity first (no reallocation), so that every byte it ever held is in range.
    text_.resize(text_.capacity());
    auto* p = reinterpret_cast<volatile char*>(text_.data());
    for (std::size_t i = 0, n = text_.size(); i < n; ++i)
        p[i] = 0;
}

}  // namespace velumo
