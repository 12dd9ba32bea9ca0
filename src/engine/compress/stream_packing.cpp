/*
 * Walks every object and replaces a stream's stored bytes when deflating them at the best level
 * makes them shorter. kind_of sorts each stream by its dictionary, inflated or the raw bytes
 * supply the data, and deflated_best packs it. Whether the document claims PDF/A is settled once,
 * before the walk, and decides what happens to unfiltered metadata. Failures inside the walk cost
 * only the stream concerned.
 */
#include "stream_packing.h"

#include <string_view>

#include "mupdf/context.h"
#include "mupdf/error.h"
#include "xmp_packets.h"

namespace velumo::engine {

namespace {

enum class Kind { other, plain, deflated, metadata };

Kind kind_of(pdf_obj* stream) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* type = pdf_dict_get(ctx, stream, PDF_NAME(Type));
        if (pdf_name_eq(ctx, type, PDF_NAME(ObjStm)) || pdf_name_eq(ctx, type, PDF_NAME(XRef)))
            return Kind::other;
        pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
        // A filter may be a name or an array, and [/FlateDecode] means the same as /FlateDecode. A
        // longer array stays an array, matches no name below and so ends as Kind::other.
        if (pdf_is_array(ctx, filter) && pdf_array_len(ctx, filter) == 1)
            filter = pdf_array_get(ctx, filter, 0);
        const bool metadata = pdf_name_eq(ctx, type, PDF_NAME(Metadata));
        // Only unfiltered metadata gets its own kind; metadata that already has a filter is sorted
        // like any other stream.
        if (!filter)
            return metadata ? Kind::metadata : Kind::plain;
        return pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode)) ? Kind::deflated : Kind::other;
    });
}

std::size_t size_of(const mu::BufferHolder& buffer) {
    fz_buffer* b = buffer.get();
    return mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, b, nullptr); });
}

// The data under the deflate layer, predictor bytes included; nothing when inflating it is not
// clean (damaged data stays as it was written).
mu::BufferHolder inflated(const mu::BufferHolder& raw) {
    mu::Context& context = mu::Context::current();
    // Empties the messages left by earlier work, so that those found after reading come from this
    // inflation alone.
    context.take_messages();
    fz_buffer* r = raw.get();
    auto memory = mu::StreamHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_open_buffer(ctx, r); }));
    auto flate = mu::StreamHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_open_flated(ctx, memory.get(), 15); }));
    auto data =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_read_all(ctx, flate.get(), 0); }));
    // MuPDF can meet damaged deflate data with a warning and return what it got so far. Packing
    // that would make the loss permanent, so one message is enough to give up.
    if (!context.take_messages().empty())
        return {};
    return data;
}

mu::BufferHolder deflated_best(const mu::BufferHolder& data) {
    fz_buffer* d = data.get();
    return mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        unsigned char* bytes = nullptr;
        const std::size_t size = fz_buffer_storage(ctx, d, &bytes);
        std::size_t length = 0;
        unsigned char* packed = fz_new_deflated_data(ctx, &length, bytes, size, FZ_DEFLATE_BEST);
        // The new buffer takes over the packed memory, so it is not freed here.
        return fz_new_buffer_from_data(ctx, packed, length);
    }));
}

bool document_claims_pdfa(pdf_document* doc) {
    pdf_obj* metadata =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Metadata"); });
    // A document without metadata also ends here, as a missing entry is not a stream.
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_stream(ctx, metadata); }))
        return false;
    auto packet =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, metadata); }));
    fz_buffer* p = packet.get();
    unsigned char* data = nullptr;
    const std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, p, &data); });
    return claims_pdfa(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace

void pack_streams(pdf_document* doc) {
    bool pdfa = false;
    try {
        pdfa = document_claims_pdfa(doc);
    } catch (const mu::Error&) {
        pdfa = true;  // unknown: the metadata keeps its form
    }
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
    for (int num = 1; num < count; ++num) {
        try {
            if (!mu::call([&](fz_context* ctx) noexcept { return pdf_obj_num_is_stream(ctx, doc, num); }))
                continue;
            auto stream = mu::ObjHolder::adopt(
                mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, doc, num, 0); }));
            Kind kind = kind_of(stream.get());
            if (kind == Kind::metadata)
                kind = pdfa ? Kind::other : Kind::plain;
            if (kind == Kind::other)
                continue;
            const auto raw = mu::BufferHolder::adopt(
                mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, doc, num); }));
            // An unfiltered stream's raw bytes are already its data, so the same buffer is shared.
            const mu::BufferHolder data = kind == Kind::deflated ? inflated(raw) : mu::BufferHolder::keep(raw.get());
            if (!data)
                continue;
            const mu::BufferHolder packed = deflated_best(data);
            // Equal size is no gain: 1000 raw bytes are replaced at 999 but kept at 1000. An empty
            // stream is always kept.
            if (size_of(packed) >= size_of(raw))
                continue;
            pdf_obj* s = stream.get();
            fz_buffer* p = packed.get();
            mu::call([&](fz_context* ctx) noexcept {
                // The final 1 says the bytes are already encoded, so the dictionary's filter and
                // decode parameters stay. That suits a deflated stream, whose predictor bytes were
                // repacked untouched; a plain one still needs its filter named.
                pdf_update_stream(ctx, doc, s, p, 1);
                if (kind == Kind::plain)
                    pdf_dict_put(ctx, s, PDF_NAME(Filter), PDF_NAME(FlateDecode));
            });
        } catch (const mu::Error&) {
            // This stream keeps its data.
        }
    }
}

}  // namespace velumo::engine
