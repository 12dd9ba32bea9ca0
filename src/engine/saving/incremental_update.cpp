/*
 * Turns the difference between two copies of a document into a revision appended to the first.
 * append_changes opens the original bytes, has object_changes compare them with the changed
 * document number by number, copies what differs into the opened original under the same numbers,
 * points the trailer at the right catalog and has MuPDF write incrementally. The cross-reference
 * table has to be long enough before objects are copied, and the trailer is set before the write.
 * file_bytes supplies a document's opened file, and takes_updates tells whether it can be extended
 * this way.
 */
#include "incremental_update.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "mupdf/error.h"
#include "mupdf/memory_output.h"
#include "object_changes.h"

namespace velumo::engine {

namespace {

// A buffer MuPDF allocated, freed with it.
struct Freed {
    // Kept here because unique_ptr hands its deleter just the pointer, while fz_free needs a
    // context too.
    fz_context* ctx;
    void operator()(char* text) const noexcept {
        mu::call_quietly_in(ctx, [text](fz_context* c) noexcept { fz_free(c, text); });
    }
};

// MuPDF's lexer scratch space (it grows as a token needs), released with it.
class LexBuffer {
public:
    LexBuffer() {
        mu::call([this](fz_context* ctx) noexcept { pdf_lexbuf_init(ctx, &buffer_, PDF_LEXBUF_SMALL); });
    }
    // pdf_lexbuf starts out pointing at an array inside itself, so a copied one would use, and
    // later release, the other's memory.
    LexBuffer(const LexBuffer&) = delete;
    LexBuffer& operator=(const LexBuffer&) = delete;
    ~LexBuffer() {
        mu::call_quietly_in(mu::current_context(), [this](fz_context* ctx) noexcept { pdf_lexbuf_fin(ctx, &buffer_); });
    }
    pdf_lexbuf* get() { return &buffer_; }

private:
    pdf_lexbuf buffer_{};
};

// Object `num` of `source` made object `num` of `target`, read back from its printed form, so its
// references name the same numbers in `target`; a stream takes its raw data along.
void copy_object(pdf_document* source, pdf_document* target, int num) {
    fz_context* context = mu::current_context();
    std::size_t length = 0;
    std::unique_ptr<char, Freed> text(mu::call([&](fz_context* ctx) noexcept {
                                          // A null buffer of size 0 makes MuPDF allocate the text
                                          // itself, which is why `text` has to free it.
                                          return pdf_sprint_obj(ctx, nullptr, 0, &length,
                                                                pdf_cache_object(ctx, source, num)->obj, 1, 0);
                                      }),
                                      Freed{context});
    char* printed = text.get();
    // The stream reads the printed text where it lies, without copying; `text` is declared before
    // `in` and so outlives it.
    auto in = mu::StreamHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(printed), length);
    }));
    LexBuffer lex;
    pdf_lexbuf* scratch = lex.get();
    auto copy = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_parse_stm_obj(ctx, target, in.get(), scratch); }));
    pdf_obj* object = copy.get();
    // The dictionary goes in before the data, because pdf_update_stream then sets /Length in the
    // object stored under this number.
    mu::call([&](fz_context* ctx) noexcept { pdf_update_object(ctx, target, num, object); });
    if (mu::call([&](fz_context* ctx) noexcept { return pdf_obj_num_is_stream(ctx, source, num); }) == 0)
        return;
    auto data = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, source, num); }));
    auto reference =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, target, num, 0); }));
    // The final 1 says the data is still encoded as /Filter describes. With 0, MuPDF would drop
    // the filter entries and the encoded bytes would be taken for plain content.
    mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, target, reference.get(), data.get(), 1); });
}

// The trailer names the changed document's catalog and information, which may be new objects (a
// document replaced by one written elsewhere numbers them afresh).
void take_trailer(pdf_document* source, pdf_document* target) {
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* trailer = pdf_trailer(ctx, target);
        for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)}) {
            // A missing or direct entry gives number 0 and leaves the target's own entry alone. If
            // the source's Root is object 40 and the target's is object 1, the target is pointed
            // at 40.
            const int num = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, source), key));
            if (num > 0 && pdf_to_num(ctx, pdf_dict_get(ctx, trailer, key)) != num)
                pdf_dict_put_drop(ctx, trailer, key, pdf_new_indirect(ctx, target, num, 0));
        }
    });
}

}  // namespace

mu::Bytes file_bytes(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    auto data = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        // Parsing moves the position of this shared stream, so reading has to start from the
        // beginning again.
        fz_seek(ctx, d->file, 0, SEEK_SET);
        return fz_read_all(ctx, d->file, 0);
    }));
    fz_buffer* buffer = data.get();
    unsigned char* bytes = nullptr;
    const std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer, &bytes); });
    // The storage belongs to the buffer, which is dropped on return, hence the copy.
    return mu::Bytes(bytes, bytes + size);
}

bool takes_updates(const mu::Document& doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_can_be_saved_incrementally(ctx, doc.pdf()); }) != 0;
}

mu::Bytes append_changes(const mu::Bytes& original, const std::string& password, const mu::Document& changed,
                         bool compress) {
    mu::Document base = mu::Document::open_bytes(original);
    // Authentication comes before the comparison: MuPDF needs the key to decrypt the original's
    // strings and streams, and later to encrypt the new ones.
    if (base.needs_password() && !base.authenticate(password))
        throw mu::Error("the signed file does not open with the document's password", FZ_ERROR_ARGUMENT);
    const ObjectChanges changes = object_changes(base, changed);
    std::vector<int> written = changes.changed;
    written.insert(written.end(), changes.added.begin(), changes.added.end());
    // Removed objects are not counted here, so a change that merely removes objects also returns
    // the original bytes as they are.
    if (written.empty())
        return original;

    pdf_document* target = base.pdf();
    pdf_document* source = changed.pdf();
    // pdf_update_object refuses a number beyond the table. With length 12 (numbers 0 to 11) and
    // highest 14, the loop creates 12, 13 and 14 and stops at length 15.
    const int highest = *std::max_element(written.begin(), written.end());
    mu::call([&](fz_context* ctx) noexcept {
        while (pdf_xref_len(ctx, target) <= highest)
            pdf_create_object(ctx, target);
    });
    for (int num : written)
        copy_object(source, target, num);
    take_trailer(source, target);

    mu::MemoryOutput out;
    // The defaults leave garbage collection off, which MuPDF does not accept together with an
    // incremental write, and keep the file's existing encryption.
    pdf_write_options options = pdf_default_write_options;
    options.do_incremental = 1;
    options.do_compress = compress ? 1 : 0;
    options.do_compress_images = options.do_compress;
    options.do_compress_fonts = options.do_compress;
    mu::call([&](fz_context* ctx) noexcept { pdf_write_document(ctx, target, out.get(), &options); });
    return out.finish();
}

}  // namespace velumo::engine
