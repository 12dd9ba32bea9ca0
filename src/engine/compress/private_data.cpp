/*
 * Removes private data and thumbnails through remove_hidden, then walks the whole cross-reference
 * table for XMP metadata streams. Each packet is decoded, passed to trimmed_xmp and written back
 * only if something was cut. The walk goes by object number, so it finds metadata attached to any
 * object, not just the document's own.
 */
#include "private_data.h"

#include <string>

#include "engine/privacy/hidden_information.h"
#include "mupdf/error.h"
#include "xmp_packets.h"

namespace velumo::engine {

namespace {

// Returns the decoded data as a copy, since the bytes belong to the buffer, which is released on
// return.
std::string stream_text(pdf_obj* stream) {
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    fz_buffer* b = buffer.get();
    unsigned char* data = nullptr;
    const std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, b, &data); });
    return std::string(reinterpret_cast<const char*>(data), size);
}

void replace_text(pdf_document* doc, pdf_obj* stream, const std::string& text) {
    auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }));
    fz_buffer* b = buffer.get();
    // The final 0 marks the data as unfiltered, so MuPDF removes the stream's old filter entries.
    mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, doc, stream, b, 0); });
}

}  // namespace

void drop_private_data(mu::Document& doc) {
    remove_hidden(doc, {HiddenKind::private_data, HiddenKind::thumbnails});
    pdf_document* d = doc.pdf();
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, d); });
    // Object 0 heads the list of free entries and is never a real object.
    for (int num = 1; num < count; ++num) {
        auto object =
            mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, d, num, 0); }));
        pdf_obj* o = object.get();
        const bool metadata = mu::call([&](fz_context* ctx) noexcept {
            return pdf_obj_num_is_stream(ctx, d, num) &&
                   pdf_name_eq(ctx, pdf_dict_get(ctx, o, PDF_NAME(Type)), PDF_NAME(Metadata)) &&
                   pdf_name_eq(ctx, pdf_dict_get(ctx, o, PDF_NAME(Subtype)), PDF_NAME(XML));
        });
        if (!metadata)
            continue;
        std::string packet;
        // Only reading is guarded: an error while writing the packet back leaves the function and
        // ends the pass.
        try {
            packet = stream_text(o);
        } catch (const mu::Error&) {
            continue;  // unreadable: left as it is
        }
        if (const auto trimmed = trimmed_xmp(packet))
            replace_text(d, o, *trimmed);
    }
}

}  // namespace velumo::engine
