#include "pkcs12_signer.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <climits>

#include "core/errors.h"
#include "openssl_holders.h"

namespace velumo::engine {

namespace {

using ossl::Bio;
using ossl::Certificate;
using ossl::Certificates;
using ossl::Cms;
using ossl::Key;
using ossl::Pkcs12;

// OpenSSL's library context of one signer, with its own providers: the default one, and the
// legacy one that reads PKCS#12 files older tools protected with RC2. Private, so the rest of the
// process (and its other OpenSSL users) never sees the legacy algorithms, and freed with the
// signer, after the keys made in it. Without the legacy module, modern files still open.
class LibraryContext {
public:
    LibraryContext() : ctx_(OSSL_LIB_CTX_new()) {
        if (!ctx_)
            throw std::bad_alloc();
        legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
        default_ = OSSL_PROVIDER_load(ctx_, "default");
        ERR_clear_error();
    }
    LibraryContext(const LibraryContext&) = delete;
    LibraryContext& operator=(const LibraryContext&) = delete;
    ~LibraryContext() {
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(ctx_);
    }
    OSSL_LIB_CTX* get() const noexcept { return ctx_; }

private:
    OSSL_LIB_CTX* ctx_;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
};

// Makes a library context the calling thread's default while it lives: reading a PKCS#12 file
// takes no context of its own.
class DefaultContext {
public:
    explicit DefaultContext(OSSL_LIB_CTX* ctx) : previous_(OSSL_LIB_CTX_set0_default(ctx)) {}
    DefaultContext(const DefaultContext&) = delete;
    DefaultContext& operator=(const DefaultContext&) = delete;
    ~DefaultContext() { OSSL_LIB_CTX_set0_default(previous_); }

private:
    OSSL_LIB_CTX* previous_;
};

// OpenSSL's first queued reason, for a message; the queue is emptied.
std::string openssl_reason() {
    const unsigned long code = ERR_peek_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason ? reason : "OpenSSL";
}

Bio memory_bio(const void* data, std::size_t size) {
    if (size > INT_MAX)
        throw Failure("İmzalanacak veri çok büyük.");
    Bio bio(BIO_new_mem_buf(data, static_cast<int>(size)));
    if (!bio)
        throw std::bad_alloc();
    return bio;
}

std::string subject_entry(X509_NAME* name, int nid) {
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        ERR_clear_error();
        return {};
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

SubjectName subject_of(X509* cert) {
    X509_NAME* name = X509_get_subject_name(cert);
    return {subject_entry(name, NID_commonName), subject_entry(name, NID_organizationName),
            subject_entry(name, NID_organizationalUnitName), subject_entry(name, NID_pkcs9_emailAddress),
            subject_entry(name, NID_countryName)};
}

// Some files list the signer certificate among the others too; CMS takes each certificate once.
void drop_signer_from_chain(STACK_OF(X509) * chain, X509* cert) {
    for (int i = sk_X509_num(chain) - 1; i >= 0; --i)
        if (X509_cmp(sk_X509_value(chain, i), cert) == 0)
            X509_free(sk_X509_delete(chain, i));
}

}  // namespace

struct Pkcs12Signer::Keys {
    LibraryContext library;  // first: freed last
    Key key;
    Certificate cert;
    Certificates chain;
    SubjectName subject;
    std::size_t max_size = 0;
};

Pkcs12Signer::Pkcs12Signer(std::unique_ptr<Keys> keys) : keys_(std::move(keys)) {}
Pkcs12Signer::~Pkcs12Signer() = default;

std::unique_ptr<Pkcs12Signer> Pkcs12Signer::load(const mu::Bytes& pfx, const std::string& password) {
    if (pfx.empty())  // OpenSSL makes no reader over nothing, which would read as missing memory
        throw Failure(CERTIFICATE_UNREADABLE);
    auto keys = std::make_unique<Keys>();
    {
        const DefaultContext within(keys->library.get());
        Bio in = memory_bio(pfx.data(), pfx.size());
        Pkcs12 p12(d2i_PKCS12_bio(in.get(), nullptr));
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* chain = nullptr;
        const bool parsed = p12 && PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &chain) == 1;
        keys->key.reset(key);
        keys->cert.reset(cert);
        keys->chain.reset(chain);
        ERR_clear_error();
        if (!parsed || !key || !cert)
            throw Failure(CERTIFICATE_UNREADABLE);
    }
    if (keys->chain)
        drop_signer_from_chain(keys->chain.get(), keys->cert.get());
    keys->subject = subject_of(keys->cert.get());

    std::unique_ptr<Pkcs12Signer> signer(new Pkcs12Signer(std::move(keys)));
    // The certificates and the key's signature size fix the length; the margin covers the few
    // bytes by which an ECDSA signature or a later time encoding may differ.
    signer->keys_->max_size = signer->sign(nullptr, 0).size() + 64;
    return signer;
}

const SubjectName& Pkcs12Signer::subject() const { return keys_->subject; }

std::size_t Pkcs12Signer::max_signature_size() const { return keys_->max_size; }

mu::Bytes Pkcs12Signer::sign(const unsigned char* data, std::size_t size) const {
    static const unsigned char nothing = 0;
    Bio in = memory_bio(size ? data : &nothing, size);
    Cms cms(CMS_sign_ex(keys_->cert.get(), keys_->key.get(), keys_->chain.get(), in.get(),
                        CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP, keys_->library.get(), nullptr));
    if (!cms)
        throw Failure("İmza oluşturulamadı.", openssl_reason());
    const int length = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (length <= 0)
        throw Failure("İmza oluşturulamadı.", openssl_reason());
    mu::Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_CMS_ContentInfo(cms.get(), &out);
    return der;
}

}  // namespace velumo::engine
