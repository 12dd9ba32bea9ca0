#pragma once
// Making a document smaller without touching its text: other programs' private data and page
// thumbnails dropped, large raster images re-encoded as JPEG at the resolution the pages show
// them at, embedded fonts cut down to the glyphs in use, streams deflated at the best level.

#include <cstdint>
#include <string>

#include "engine/images/image_shrink.h"
#include "mupdf/document.h"

namespace velumo::engine {

// What shrinking did to the images.
struct ShrinkReport {
    int images = 0;                 // image objects re-encoded
    std::uint64_t image_bytes = 0;  // bytes their data (and their masks') takes less
};

// One pass over the pages in order, each image object handled once however many pages show it
// (image_shrink.h says which are re-encoded and how), at the resolution where a page shows it
// largest (shown_resolution.h). An image that fails is skipped silently.
ShrinkReport compress_images(mu::Document& doc, const ShrinkTarget& target = {});

// Private data and thumbnails dropped (private_data.h), compress_images, every embedded font cut
// to the glyphs in use (a failure there is ignored), streams packed (stream_packing.h). What only
// the dropped data referred to goes when the document is saved: saving collects unreferenced
// objects, merges equal ones and packs objects into object streams. Throws mu::Error.
ShrinkReport shrink_document(mu::Document& doc, const ShrinkTarget& target = {});

// "{before} → {after}. {count} resim yeniden sıkıştırıldı." with both sizes as size texts.
std::string shrink_summary(std::uint64_t before, std::uint64_t after, int count);

// "Gereksiz veriler kaldırıldı: {size}." for what the saved document lost besides the bytes of its
// re-encoded images, or empty when that is under a kilobyte.
std::string removed_data_line(std::uint64_t before, std::uint64_t after, const ShrinkReport& report);

}  // namespace velumo::engine
