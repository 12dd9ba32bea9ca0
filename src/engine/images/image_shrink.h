#pragma once
// Re-encoding one image object of a document as a smaller JPEG, in place: the object keeps its
// number, so every page that shows it shows the new image.

#include <cstddef>
#include <optional>
#include <unordered_set>

#include "mupdf/holders.h"

namespace velumo::engine {

struct ShrinkTarget {
    int max_edge = 1600;  // pixels; larger images of unknown resolution are scaled down to fit a square of this size
    int quality = 65;     // JPEG quality, 1-100
    int ppi = 150;        // pixels per inch kept where the pages show an image largest
};

// Image samples (width × height × channels, one byte each) from which an image that fits within
// the target is re-encoded all the same.
inline constexpr long long LARGE_SAMPLES = 500'000;

class ImageShrinker {
public:
    ImageShrinker(pdf_document* doc, ShrinkTarget target) : doc_(doc), target_(target) {}

    // Re-encodes image object `num` when it is worth it, and only when the result is smaller than
    // its data now. `shown_ppi` is the image's resolution where the pages show it largest, when
    // known: an image finer than the target's ppi there is scaled down to it. Where it is not
    // known, an image larger than the target's longest edge is scaled down to that. With
    // LARGE_SAMPLES or more, an image is re-encoded at its size; a JPEG 2000 or CMYK image too,
    // where the JPEG looks the same (kSameLook). Stencil masks, 1-bit images (JBIG2, CCITT scans)
    // and other small images are left alone. Its soft mask is kept, and scaled with it where it is
    // large; transparency by colour key or inside a JPEG 2000 becomes a soft mask. Returns the
    // bytes saved when the object was replaced. Throws Failure or mu::Error when the image cannot
    // be decoded or encoded; the object is then untouched.
    std::optional<std::size_t> shrink(int num, std::optional<double> shown_ppi = std::nullopt);

    // How close (PSNR, dB) a JPEG re-encoded at its own size must stay to the picture it replaces
    // when nothing else calls for re-encoding it.
    static constexpr double kSameLook = 38.0;

private:
    pdf_document* doc_;
    ShrinkTarget target_;
    std::unordered_set<int> masks_done_;  // soft masks already scaled, for images that share one
};

}  // namespace velumo::engine
