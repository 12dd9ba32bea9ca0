/*
 * Loads a page through MuPDF, extracts its structured text, prints that into a buffer and returns
 * the bytes as a string, with holders owning the intermediate objects.
 */
#include "plain_text.h"

#include "mupdf/guard.h"

namespace velumo::engine {

std::string page_plain_text(const mu::Document& doc, int page_index) {
    fz_document* d = doc.fz();
    auto page =
        mu::FzPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_page(ctx, d, page_index); }));
    auto text = mu::STextPageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_stext_page_from_page(ctx, page.get(), nullptr); }));
    auto buffer = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_buffer_from_stext_page(ctx, text.get()); }));
    unsigned char* data = nullptr;
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    // Copies by length while the buffer is still held; data points into its storage.
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace velumo::engine
