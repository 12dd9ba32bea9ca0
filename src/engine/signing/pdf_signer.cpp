/*
 * Presents a Pkcs12Signer to MuPDF as a C record of callbacks with a reference count. MuPDF holds
 * only the pointer to the base record, and each callback finds its way back through box_of. The
 * callbacks that can fail catch C++ exceptions inside run_callback and turn them into MuPDF errors
 * afterwards. When the last reference is dropped, the box and the signer go together.
 */
#include "pdf_signer.h"

#include <cstring>
#include <type_traits>

#include "core/errors.h"
#include "mupdf/callback.h"

namespace velumo::engine {

namespace {

// MuPDF's signer record first, so that MuPDF's pointer is the box's.
struct SignerBox {
    pdf_pkcs7_signer base;
    int refs;
    // A raw pointer keeps the box standard-layout, which std::unique_ptr does not promise;
    // drop_signer deletes it.
    Pkcs12Signer* signer;  // owned
};
// Only in a standard-layout type does the first member share the object's address, which the cast
// in box_of depends on.
static_assert(std::is_standard_layout_v<SignerBox>);

SignerBox* box_of(pdf_pkcs7_signer* s) { return reinterpret_cast<SignerBox*>(s); }

struct NameDrop {
    fz_context* ctx;
    void operator()(pdf_pkcs7_distinguished_name* name) const noexcept {
        mu::call_quietly_in(ctx, [name](fz_context* c) noexcept { pdf_signature_drop_distinguished_name(c, name); });
    }
};

pdf_pkcs7_distinguished_name* name_for_mupdf(fz_context* ctx, const SubjectName& subject) {
    // Held by an owner until the end, so that a failed copy frees the record and the strings
    // already in it. The record starts zeroed, so fields not yet filled are null.
    std::unique_ptr<pdf_pkcs7_distinguished_name, NameDrop> name(
        mu::call_in(ctx, [](fz_context* c) noexcept { return fz_malloc_struct(c, pdf_pkcs7_distinguished_name); }),
        NameDrop{ctx});
    auto copy = [ctx](const std::string& text) -> char* {
        // A part the certificate lacks becomes a null field, not an empty string.
        if (text.empty())
            return nullptr;
        const char* t = text.c_str();
        return mu::call_in(ctx, [t](fz_context* c) noexcept { return fz_strdup(c, t); });
    };
    name->cn = copy(subject.common_name);
    name->o = copy(subject.organization);
    name->ou = copy(subject.unit);
    name->email = copy(subject.email);
    name->c = copy(subject.country);
    return name.release();
}

mu::Bytes read_all(fz_context* ctx, fz_stream* in) {
    mu::Bytes data;
    unsigned char chunk[64 * 1024];
    for (;;) {
        const std::size_t n =
            mu::call_in(ctx, [&](fz_context* c) noexcept { return fz_read(c, in, chunk, sizeof chunk); });
        if (n == 0)
            return data;
        // Only the bytes just read are appended: a stream of 150000 bytes arrives as 65536, 65536
        // and 18928, and the next read returns 0.
        data.insert(data.end(), chunk, chunk + n);
    }
}

// The callbacks: C++ work inside run_callback, MuPDF's error raised after it (mupdf/callback.h).

pdf_pkcs7_signer* keep_signer(fz_context*, pdf_pkcs7_signer* s) {
    ++box_of(s)->refs;
    return s;
}

void drop_signer(fz_context*, pdf_pkcs7_signer* s) {
    SignerBox* box = box_of(s);
    if (--box->refs > 0)
        return;
    delete box->signer;
    delete box;
}

pdf_pkcs7_distinguished_name* signing_name(fz_context* ctx, pdf_pkcs7_signer* s) {
    pdf_pkcs7_distinguished_name* name = nullptr;
    const mu::CallbackFailure failure =
        mu::run_callback([&] { name = name_for_mupdf(ctx, box_of(s)->signer->subject()); });
    // MuPDF raises errors by a long jump, which skips destructors; by now the objects inside the
    // lambda are already gone.
    if (failure.failed)
        mu::throw_into_mupdf(ctx, failure);
    return name;
}

// This figure was measured when the signer was loaded, so asking for it makes no signature and
// cannot fail.
std::size_t max_digest_size(fz_context*, pdf_pkcs7_signer* s) { return box_of(s)->signer->max_signature_size(); }

int create_digest(fz_context* ctx, pdf_pkcs7_signer* s, fz_stream* in, unsigned char* digest, std::size_t room) {
    std::size_t written = 0;
    const mu::CallbackFailure failure = mu::run_callback([&] {
        const mu::Bytes signed_bytes = read_all(ctx, in);
        const mu::Bytes der = box_of(s)->signer->sign(signed_bytes.data(), signed_bytes.size());
        // Tested before the copy, so a signature that is too long leaves the buffer untouched.
        if (der.size() > room)
            throw Failure("İmza, belgede ona ayrılan yere sığmadı.");
        std::memcpy(digest, der.data(), der.size());
        written = der.size();
    });
    if (failure.failed)
        mu::throw_into_mupdf(ctx, failure);
    return static_cast<int>(written);
}

}  // namespace

PdfSignerHolder pdf_signer_of(std::unique_ptr<Pkcs12Signer> signer) {
    // The count starts at 1 for the reference the returned holder adopts. The signer is released
    // only after the allocation, so if new throws, the unique_ptr still frees it.
    auto* box = new SignerBox{{keep_signer, drop_signer, signing_name, max_digest_size, create_digest}, 1, nullptr};
    box->signer = signer.release();
    return PdfSignerHolder::adopt(&box->base);
}

}  // namespace velumo::engine
