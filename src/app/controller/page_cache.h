#pragma once
// Rendered page images, dropped oldest-inserted first once the cache holds more than 24 of them or
// more than 256 MB of pixels (what scrolling through a long document at a high zoom may keep; the
// pages in view are rendered again when they come back). The key names the document object by its
// identity (never its address), so an image of an older object is never returned for a newer one,
// and carries everything that changes the pixels.

#include <QImage>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace velumo::app {

struct PageCacheKey {
    std::uint64_t document = 0;
    int page = 0;
    long zoom_milli = 0;   // zoom rounded to 3 decimals
    long ratio_centi = 0;  // device pixel ratio rounded to 2 decimals
    bool invert = false;
    bool changed = false;  // the session's unsaved-changes mark
    friend bool operator==(const PageCacheKey&, const PageCacheKey&) = default;

    static PageCacheKey make(std::uint64_t document, int page, double zoom, double ratio, bool invert, bool changed);
};

class PageCache {
public:
    static constexpr std::size_t kCapacity = 24;
    static constexpr qsizetype kMaxBytes = qsizetype(256) << 20;

    // A lookup does not refresh the entry's age.
    std::optional<QImage> find(const PageCacheKey& key) const;
    void insert(const PageCacheKey& key, QImage image);
    void clear();
    std::size_t size() const { return entries_.size(); }
    qsizetype bytes() const { return bytes_; }

private:
    std::deque<std::pair<PageCacheKey, QImage>> entries_;
    qsizetype bytes_ = 0;
};

}  // namespace velumo::app
