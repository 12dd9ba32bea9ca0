/*
 * Shrinks a document in a fixed order of steps and words the result for the user. Private data
 * goes first, then images are re-encoded, fonts cut and streams packed, all on the same open
 * document. The image pass joins two sources by object number: the resolutions measured beforehand
 * and the images listed page by page. Its report later lets the summary tell image savings from
 * other savings.
 */
#include "compress.h"

#include <optional>
#include <unordered_set>

#include "core/file_size.h"
#include "engine/document/page_images.h"
#include "engine/fonts/font_subset.h"
#include "mupdf/error.h"
#include "private_data.h"
#include "shown_resolution.h"
#include "stream_packing.h"

namespace velumo::engine {

ShrinkReport compress_images(mu::Document& doc, const ShrinkTarget& target) {
    // Measured before any image is replaced, because the figures derive from each image's present
    // pixel size.
    const std::unordered_map<int, double> shown = shown_resolutions(doc);
    ImageShrinker shrinker(doc.pdf(), target);
    std::unordered_set<int> handled;
    ShrinkReport report;
    for (int page = 0, pages = doc.page_count(); page < pages; ++page) {
        std::vector<mu::ObjHolder> images;
        try {
            images = page_images(doc.pdf(), page);
        } catch (const mu::Error&) {
            continue;  // a page whose resources cannot be read keeps its images
        }
        for (const mu::ObjHolder& image : images) {
            pdf_obj* ref = image.get();
            const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, ref); });
            // The number is recorded before shrinking, so an image that fails is not tried again
            // on a later page.
            if (!handled.insert(num).second)
                continue;
            const auto found = shown.find(num);
            const std::optional<double> ppi = found == shown.end() ? std::nullopt : std::optional(found->second);
            try {
                if (const auto saved = shrinker.shrink(num, ppi)) {
                    ++report.images;
                    report.image_bytes += *saved;
                }
            } catch (const std::exception&) {
                // This image keeps its data.
            }
        }
    }
    return report;
}

ShrinkReport shrink_document(mu::Document& doc, const ShrinkTarget& target) {
    drop_private_data(doc);
    const ShrinkReport report = compress_images(doc, target);
    try {
        subset_embedded_fonts(doc.pdf());
    } catch (const std::exception&) {
        // The fonts stay whole.
    }
    // Packing comes last so that it also covers streams the earlier steps wrote, such as trimmed
    // metadata stored without a filter.
    pack_streams(doc.pdf());
    return report;
}

std::string shrink_summary(std::uint64_t before, std::uint64_t after, int count) {
    return (_file_size(before) + " → " + _file_size(after)).toStdString() + ". " + std::to_string(count) +
           " resim yeniden sıkıştırıldı.";
}

std::string removed_data_line(std::uint64_t before, std::uint64_t after, const ShrinkReport& report) {
    const std::uint64_t saved = before > after ? before - after : 0;
    // Both subtractions stop at zero because the types are unsigned. With 10,000,000 before,
    // 6,000,000 after and 3,500,000 image bytes, 500,000 is reported.
    const std::uint64_t removed = saved > report.image_bytes ? saved - report.image_bytes : 0;
    if (removed < 1024)
        return {};
    return "Gereksiz veriler kaldırıldı: " + _file_size(removed).toStdString() + ".";
}

}  // namespace velumo::engine
