#pragma once
// Making a document smaller without touching its text: large raster images re-encoded as JPEG,
// embedded fonts cut down to the glyphs in use.

#include <cstdint>
#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// One pass over the pages in order, each image object handled once however many pages show it
// (image_shrink.h says which are re-encoded and how). An image that fails is skipped silently.
// Returns the number of image objects replaced.
int compress_images(mu::Document& doc, int max_edge = 1600, int quality = 65);

// compress_images, then every embedded font cut to the glyphs in use (a failure there is
// ignored). Returns compress_images' count.
int shrink_document(mu::Document& doc, int max_edge = 1600, int quality = 65);

// "{before} → {after}. {count} resim yeniden sıkıştırıldı." with both sizes as size texts.
std::string shrink_summary(std::uint64_t before, std::uint64_t after, int count);

}  // namespace velumo::engine
