/*
 * Carries a document's encryption to another document as printed PDF text. encryption_of copies
 * /Encrypt and /ID with their references resolved and prints them; access_with and
 * install_encryption parse that text back, build a crypt from it and authenticate a password.
 * access_with does this in a throwaway document, just to learn what a password opens, while
 * install_encryption changes the given document and must pull its contents into memory before the
 * crypt is in place.
 */
#include "encryption.h"

#include <cstring>

#include "document.h"
#include "error.h"
#include "holders.h"

namespace velumo::mu {

namespace {

// A direct copy of obj with every indirect reference inside it replaced by its value, so that it
// can be printed and parsed into another document. The encryption dictionary is small and flat;
// anything nested deeper than a few levels is not one.
ObjHolder inlined(pdf_document* doc, pdf_obj* obj, int depth = 0) {
    // The limit also ends reference cycles: since references are followed, a dictionary that
    // points back at itself would otherwise recurse forever. The outermost object has depth 0, so
    // depth 8 is still copied and depth 9 throws.
    if (depth > 8)
        throw Error("encryption dictionary nested too deeply", 0);
    struct Kind {
        pdf_obj* value;
        int length;
        int is_dict;
        int is_array;
    };
    const Kind kind = call([&](fz_context* ctx) noexcept {
        pdf_obj* v = pdf_resolve_indirect(ctx, obj);
        const int dict = pdf_is_dict(ctx, v);
        const int array = pdf_is_array(ctx, v);
        return Kind{v, dict ? pdf_dict_len(ctx, v) : array ? pdf_array_len(ctx, v) : 0, dict, array};
    });
    if (!kind.is_dict && !kind.is_array)
        return ObjHolder::keep(kind.value);
    ObjHolder copy = ObjHolder::adopt(call([&](fz_context* ctx) noexcept {
        return kind.is_dict ? pdf_new_dict(ctx, doc, kind.length) : pdf_new_array(ctx, doc, kind.length);
    }));
    for (int i = 0; i < kind.length; ++i) {
        pdf_obj* item = call([&](fz_context* ctx) noexcept {
            return kind.is_dict ? pdf_dict_get_val(ctx, kind.value, i) : pdf_array_get(ctx, kind.value, i);
        });
        // The recursion stays outside call() because it creates holders and may throw, and a
        // guarded body allows neither.
        ObjHolder value = inlined(doc, item, depth + 1);
        call([&](fz_context* ctx) noexcept {
            if (kind.is_dict)
                pdf_dict_put(ctx, copy.get(), pdf_dict_get_key(ctx, kind.value, i), value.get());
            else
                pdf_array_push(ctx, copy.get(), value.get());
        });
    }
    return copy;
}

// PDF syntax, binary strings in hexadecimal.
std::string printed(pdf_obj* obj) {
    std::size_t length = 0;
    char* text = call([&](fz_context* ctx) noexcept { return pdf_sprint_obj(ctx, nullptr, 0, &length, obj, 1, 1); });
    std::string result(text, length);
    call_quietly_in(current_context(), [text](fz_context* ctx) noexcept { fz_free(ctx, text); });
    return result;
}

// Pairs pdf_lexbuf_init with pdf_lexbuf_fin, which frees the scratch space if a long token made it
// grow. Copying is disabled because the initialised struct points into its own storage.
class LexBuffer {
public:
    LexBuffer() {
        call([&](fz_context* ctx) noexcept { pdf_lexbuf_init(ctx, &buffer_, PDF_LEXBUF_SMALL); });
    }
    ~LexBuffer() {
        call_quietly_in(ctx_, [this](fz_context* ctx) noexcept { pdf_lexbuf_fin(ctx, &buffer_); });
    }
    LexBuffer(const LexBuffer&) = delete;
    LexBuffer& operator=(const LexBuffer&) = delete;
    pdf_lexbuf* get() { return &buffer_; }

private:
    fz_context* ctx_ = current_context();
    pdf_lexbuf buffer_{};
};

ObjHolder parsed(pdf_document* doc, const std::string& text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // fz_open_memory reads the bytes in place, so text must outlive the stream, which is dropped
    // before this function returns.
    auto stream = StreamHolder::adopt(call([&](fz_context* ctx) noexcept { return fz_open_memory(ctx, data, size); }));
    LexBuffer lex;
    pdf_lexbuf* buffer = lex.get();
    return ObjHolder::adopt(
        call([&](fz_context* ctx) noexcept { return pdf_parse_stm_obj(ctx, doc, stream.get(), buffer); }));
}

// Reads every object, and the raw bytes of every stream, into memory.
void load_everything(pdf_document* doc) {
    const int count = call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
    for (int num = 1; num < count; ++num) {
        const bool stream_on_file = call([&](fz_context* ctx) noexcept {
            pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
            if (entry->type != 'n' && entry->type != 'o')
                return false;
            // Caching parses the object now, before install_encryption sets a crypt that would
            // decrypt its strings on a later load. The entry is taken afresh from the result,
            // because loading can repair the file and rebuild the xref.
            entry = pdf_cache_object(ctx, doc, num);
            return entry->stm_buf == nullptr && pdf_obj_num_is_stream(ctx, doc, num) != 0;
        });
        if (!stream_on_file)
            continue;
        auto raw = BufferHolder::adopt(
            call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, doc, num); }));
        auto ref = ObjHolder::adopt(call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, doc, num, 0); }));
        // The 1 says the data is still in its filtered form, so /Filter stays and goes on
        // describing it.
        call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, doc, ref.get(), raw.get(), 1); });
    }
}

}  // namespace

std::optional<KeptEncryption> encryption_of(pdf_document* doc, const std::string& password) {
    pdf_obj* trailer = call([&](fz_context* ctx) noexcept { return pdf_trailer(ctx, doc); });
    pdf_obj* encrypt = call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)); });
    if (!encrypt || !doc->crypt)
        return std::nullopt;
    pdf_obj* id = call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, trailer, PDF_NAME(ID)); });
    // The password is stored as given, without a check here. A missing /ID becomes an empty
    // string, which the functions below turn back into a null id.
    return KeptEncryption{printed(inlined(doc, encrypt).get()), id ? printed(inlined(doc, id).get()) : std::string(),
                          password};
}

Access access_with(const KeptEncryption& kept, const std::string& password) {
    // The encryption is read into an empty document of its own, as opening the file read it.
    Document doc = Document::create();
    pdf_document* d = doc.pdf();
    ObjHolder dictionary = parsed(d, kept.dictionary);
    ObjHolder id = kept.id.empty() ? ObjHolder() : parsed(d, kept.id);
    const char* pw = password.c_str();
    struct Result {
        int auth;
        int permissions;
        int revision;
    };
    const Result r = call([&](fz_context* ctx) noexcept {
        // Authentication works on d->crypt, so it is set first; the document then owns the crypt
        // and drops it with itself. A wrong password gives 0, not an error, and the permissions
        // are still returned.
        d->crypt = pdf_new_crypt(ctx, dictionary.get(), id.get());
        return Result{pdf_authenticate_password(ctx, d, pw), pdf_crypt_permissions(ctx, d->crypt),
                      pdf_crypt_revision(ctx, d->crypt)};
    });
    // The value 2 marks the user password and 4 the owner's: a result of 6 sets both flags, 4 sets
    // owner alone and 0 neither.
    return {(r.auth & 2) != 0, (r.auth & 4) != 0, r.permissions, r.revision};
}

void install_encryption(pdf_document* doc, const KeptEncryption& kept) {
    load_everything(doc);
    ObjHolder dictionary = parsed(doc, kept.dictionary);
    ObjHolder id = kept.id.empty() ? ObjHolder() : parsed(doc, kept.id);
    auto reference =
        ObjHolder::adopt(call([&](fz_context* ctx) noexcept { return pdf_add_object(ctx, doc, dictionary.get()); }));
    const char* password = kept.password.c_str();
    // MuPDF has no call that gives a document an encryption: its crypt is set as opening a file
    // sets it, and authenticating the password derives the file key.
    const int opened = call([&](fz_context* ctx) noexcept {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_dict_put(ctx, trailer, PDF_NAME(Encrypt), reference.get());
        if (id)
            pdf_dict_put(ctx, trailer, PDF_NAME(ID), id.get());
        // Created before the old crypt is dropped, so an error raised here does not leave
        // doc->crypt pointing at freed memory.
        pdf_crypt* crypt = pdf_new_crypt(ctx, dictionary.get(), id.get());
        pdf_drop_crypt(ctx, doc->crypt);
        doc->crypt = crypt;
        return pdf_authenticate_password(ctx, doc, password);
    });
    // A refused password is a return value, not a MuPDF error, so it is turned into one here. The
    // trailer and crypt have already changed by then, so the document is to be dropped after this
    // throw.
    if (!opened)
        throw Error("the kept password does not open the kept encryption", 0);
}

}  // namespace velumo::mu
