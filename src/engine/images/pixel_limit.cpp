/*
 * Compares a pixel count with the program's limit and words the refusal.
 */
#include "pixel_limit.h"

#include "core/errors.h"

namespace velumo::engine::images {

// Exactly kMaxPixels still passes: 10,000 × 10,000 is allowed, 10,001 × 10,000 is not. A zero or
// negative side counts as within the limit.
bool over_pixel_limit(long long width, long long height) {
    return width > 0 && height > 0 && width * height > kMaxPixels;
}

void check_pixel_count(long long width, long long height, const std::string& name) {
    if (!over_pixel_limit(width, height))
        return;
    const std::string size = std::to_string(width) + " × " + std::to_string(height) + " piksel";
    throw Failure((name.empty() ? "Resim çok büyük (" : "Resim çok büyük: " + name + " (") + size + "; en çok " +
                  std::to_string(kMaxPixels / 1'000'000) + " milyon piksel).");
}

}  // namespace velumo::engine::images
