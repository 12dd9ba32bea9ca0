#pragma once
// Comparing two documents page by page by their look, not their content: pages with the same
// index are rendered small and compared pixel by pixel with a tolerance. Nothing is changed.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/document/page_render.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The quick check: both pages rendered at scale 0.35 differ in size or channels, or at least 12
// of their sample bytes at a fixed step (about 40,000 looked at) are more than 18 apart.
// Throws mu::Error when a page cannot be rendered.
bool page_differs(const mu::Document& doc_a, int page_a, const mu::Document& doc_b, int page_b);

// The indexes (ascending) of the pages both documents have for which page_differs holds.
std::vector<int> differing_pages(const mu::Document& doc_a, const mu::Document& doc_b);

// Page a at scale 0.9 (RGB) with every pixel painted RGB (214, 48, 48) whose grey difference
// (BT.601 luma of the per-channel difference) from page b is above 16. Page b is stretched to
// page a's size (Lanczos) when the sizes differ. Throws mu::Error, and Failure from the image library.
PagePixels diff_image(const mu::Document& doc_a, int page_a, const mu::Document& doc_b, int page_b);

// "Açık belge {left} sayfa, diğer belge {right} sayfa. Görünür fark: {count} sayfa." followed by
// " Sayfa sayıları farklı." when the counts differ and " Ortak sayfalarda belirgin fark yok."
// when no page differs.
std::string compare_summary(int left_pages, int right_pages, std::size_t differing);

}  // namespace velumo::engine
