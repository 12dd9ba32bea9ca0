#include "compress.h"

#include <unordered_set>

#include "core/file_size.h"
#include "engine/fonts/font_subset.h"
#include "engine/images/image_shrink.h"
#include "mupdf/error.h"
#include "page_images.h"

namespace velumo::engine {

int compress_images(mu::Document& doc, int max_edge, int quality) {
    ImageShrinker shrinker(doc.pdf(), {max_edge, quality});
    std::unordered_set<int> handled;
    int replaced = 0;
    for (int page = 0, pages = doc.page_count(); page < pages; ++page) {
        std::vector<int> images;
        try {
            images = page_images(doc.pdf(), page);
        } catch (const mu::Error&) {
            continue;  // a page whose resources cannot be read keeps its images
        }
        for (int num : images) {
            if (!handled.insert(num).second)
                continue;
            try {
                replaced += shrinker.shrink(num) ? 1 : 0;
            } catch (const std::exception&) {
                // This image keeps its data.
            }
        }
    }
    return replaced;
}

int shrink_document(mu::Document& doc, int max_edge, int quality) {
    const int replaced = compress_images(doc, max_edge, quality);
    try {
        subset_embedded_fonts(doc.pdf());
    } catch (const std::exception&) {
        // The fonts stay whole.
    }
    return replaced;
}

std::string shrink_summary(std::uint64_t before, std::uint64_t after, int count) {
    return (_file_size(before) + " → " + _file_size(after)).toStdString() + ". " + std::to_string(count) +
           " resim yeniden sıkıştırıldı.";
}

}  // namespace velumo::engine
