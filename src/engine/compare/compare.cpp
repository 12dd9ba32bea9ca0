/*
 * Compares pages by rendering them and measuring how far their samples lie apart. A small render
 * with sparse sampling decides whether a page differs, and differing_pages runs that check over
 * the indexes both documents share. For display, a larger render of the first document's page is
 * painted where the second one departs from it. The two paths use separate scales and tolerances,
 * so a page judged equal can still show marks.
 */
#include "compare.h"

#include <algorithm>
#include <cstdlib>

#include "engine/images/images.h"

namespace velumo::engine {

namespace {

constexpr double kQuickScale = 0.35;
constexpr std::size_t kSampleBudget = 40000;
constexpr int kByteTolerance = 18;
constexpr int kPageVerdict = 12;
constexpr double kDiffScale = 0.9;
constexpr int kPixelTolerance = 16;
constexpr unsigned char kMark[3] = {214, 48, 48};

// Rows without padding, which is how the image library takes them.
std::vector<unsigned char> packed(const PagePixels& pix) {
    const std::size_t row = static_cast<std::size_t>(pix.width) * pix.components;
    if (static_cast<std::size_t>(pix.stride) == row)
        return pix.samples;
    // Copies only the pixel bytes of each row, leaving out the padding up to the stride.
    std::vector<unsigned char> out(row * pix.height);
    for (int y = 0; y < pix.height; ++y)
        std::copy_n(pix.samples.begin() + static_cast<std::ptrdiff_t>(y) * pix.stride, row, out.begin() + y * row);
    return out;
}

}  // namespace

bool page_differs(const mu::Document& doc_a, int page_a, const mu::Document& doc_b, int page_b) {
    const PagePixels a = render_page(doc_a, page_a, kQuickScale);
    const PagePixels b = render_page(doc_b, page_b, kQuickScale);
    // Equal sizes and channels are needed before the loop below may use one index for both
    // buffers.
    if (a.width != b.width || a.height != b.height || a.components != b.components)
        return true;
    if (a.samples == b.samples)
        return false;
    const std::size_t count = a.samples.size();
    // Whole division makes the budget approximate: 300,000 bytes give a step of 7 and 42,858
    // samples, while 79,999 bytes give a step of 1 and are all read.
    const std::size_t step = std::max<std::size_t>(1, count / kSampleBudget);
    int differing = 0;
    for (std::size_t i = 0; i < count; i += step)
        if (std::abs(int(a.samples[i]) - int(b.samples[i])) > kByteTolerance)
            ++differing;
    // Counts sample bytes, not pixels, so one pixel can add more than one.
    return differing >= kPageVerdict;
}

std::vector<int> differing_pages(const mu::Document& doc_a, const mu::Document& doc_b) {
    std::vector<int> pages;
    const int common = std::min(doc_a.page_count(), doc_b.page_count());
    for (int i = 0; i < common; ++i)
        if (page_differs(doc_a, i, doc_b, i))
            pages.push_back(i);
    return pages;
}

PagePixels diff_image(const mu::Document& doc_a, int page_a, const mu::Document& doc_b, int page_b) {
    PagePixels a = render_page(doc_a, page_a, kDiffScale);
    a.samples = packed(a);
    // The stride must follow the packing, or readers of the result would skip padding that is
    // gone. The fixed 3 here and below relies on RGB renders.
    a.stride = a.width * 3;
    const PagePixels rendered_b = render_page(doc_b, page_b, kDiffScale);
    std::vector<unsigned char> b = packed(rendered_b);
    // After stretching, the same index means the same pixel in both buffers.
    if (rendered_b.width != a.width || rendered_b.height != a.height)
        b = images::resize_lanczos(b, rendered_b.width, rendered_b.height, 3, a.width, a.height);
    for (std::size_t i = 0; i + 2 < a.samples.size(); i += 3) {
        const int dr = std::abs(int(a.samples[i]) - int(b[i]));
        const int dg = std::abs(int(a.samples[i + 1]) - int(b[i + 1]));
        const int db = std::abs(int(a.samples[i + 2]) - int(b[i + 2]));
        // BT.601 luma, rounded to a whole grey level.
        const int grey = (dr * 299 + dg * 587 + db * 114 + 500) / 1000;
        // Example: a difference in green alone of 28 gives grey 16 and is left, while 29 gives 17
        // and is painted.
        if (grey > kPixelTolerance)
            std::copy_n(kMark, 3, a.samples.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return a;
}

std::string compare_summary(int left_pages, int right_pages, std::size_t differing) {
    std::string summary = "Açık belge " + std::to_string(left_pages) + " sayfa, diğer belge " +
                          std::to_string(right_pages) + " sayfa. Görünür fark: " + std::to_string(differing) +
                          " sayfa.";
    if (left_pages != right_pages)
        summary += " Sayfa sayıları farklı.";
    // Both additions can appear together: documents of 5 and 7 pages whose 5 common pages match
    // get the two sentences.
    if (differing == 0)
        summary += " Ortak sayfalarda belirgin fark yok.";
    return summary;
}

}  // namespace velumo::engine
