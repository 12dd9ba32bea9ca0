/*
 * Keeps rendered images in insertion order with a running byte total, which insert and clear must
 * keep equal to the sum of the stored images.
 */
#include "page_cache.h"

#include <cmath>

namespace velumo::app {

PageCacheKey PageCacheKey::make(std::uint64_t document, int page, double zoom, double ratio, bool invert,
                                bool changed) {
    // Rounding to integers makes equality exact: zooms 1.25 and 1.2504 both give 1250 and share an
    // image.
    return {document, page, std::lround(zoom * 1000), std::lround(ratio * 100), invert, changed};
}

std::optional<QImage> PageCache::find(const PageCacheKey& key) const {
    for (const auto& [k, image] : entries_)
        if (k == key)
            return image;
    return std::nullopt;
}

void PageCache::insert(const PageCacheKey& key, QImage image) {
    // Counted before the move, which leaves the image empty.
    bytes_ += image.sizeInBytes();
    entries_.emplace_back(key, std::move(image));
    // Four 64 MB images fill the limit exactly and stay; a fifth makes 320 MB and drops the
    // oldest. A single oversized image is kept.
    while (entries_.size() > kCapacity || (bytes_ > kMaxBytes && entries_.size() > 1)) {
        bytes_ -= entries_.front().second.sizeInBytes();
        entries_.pop_front();
    }
}

void PageCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

}  // namespace velumo::app
