#pragma once
// Re-encoding one image object of a document as a smaller JPEG, in place: the object keeps its
// number, so every page that shows it shows the new image.

#include <unordered_set>

#include "mupdf/holders.h"

namespace velumo::engine {

struct ShrinkTarget {
    int max_edge = 1600;  // pixels; larger images are scaled down to fit a square of this size
    int quality = 65;     // JPEG quality, 1-100
};

// Image samples (width × height × channels, one byte each) from which an image that fits within
// the target is re-encoded all the same.
inline constexpr long long LARGE_SAMPLES = 500'000;

class ImageShrinker {
public:
    ImageShrinker(pdf_document* doc, ShrinkTarget target) : doc_(doc), target_(target) {}

    // Re-encodes image object `num` when it is worth it: a colour or grey image larger than the
    // target, or with LARGE_SAMPLES or more, whose JPEG comes out smaller than its data now.
    // Stencil masks, 1-bit images (JBIG2, CCITT scans) and small images are left alone. Its soft
    // mask is kept, and scaled down too where it is large; transparency by colour key or inside
    // a JPEG 2000 becomes a soft mask. Returns whether the object was replaced. Throws Failure or
    // mu::Error when the image cannot be decoded or encoded; the object is then untouched.
    bool shrink(int num);

private:
    pdf_document* doc_;
    ShrinkTarget target_;
    std::unordered_set<int> masks_done_;  // soft masks already scaled, for images that share one
};

}  // namespace velumo::engine
