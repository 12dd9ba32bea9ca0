#include "pkcs12_signer.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "certificate_names.h"
#include "core/errors.h"
#include "openssl_holders.h"

namespace velumo::engine {

namespace {

using ossl::Bio;
using ossl::Certificate;
using ossl::Certificates;
using ossl::Cms;
using ossl::DigestContext;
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

// The DER of a length, as ASN.1 writes it before contents.
std::string der_length(std::size_t length) {
    if (length < 0x80)
        return std::string(1, char(length));
    std::string bytes;
    for (; length > 0; length >>= 8)
        bytes.insert(bytes.begin(), char(length & 0xff));
    return char(0x80 | bytes.size()) + bytes;
}

// The signed attributes as they are signed: a DER SET, its members in ascending order of their
// encodings.
std::string signed_attributes_der(CMS_SignerInfo* si) {
    std::vector<std::string> members;
    for (int i = 0; i < CMS_signed_get_attr_count(si); ++i) {
        X509_ATTRIBUTE* attribute = CMS_signed_get_attr(si, i);
        const int length = i2d_X509_ATTRIBUTE(attribute, nullptr);
        if (length <= 0)
            throw Failure("İmza oluşturulamadı: " + openssl_reason());
        std::string der(std::size_t(length), '\0');
        auto* out = reinterpret_cast<unsigned char*>(der.data());
        i2d_X509_ATTRIBUTE(attribute, &out);
        members.push_back(std::move(der));
    }
    std::sort(members.begin(), members.end());
    std::string contents;
    for (const std::string& member : members)
        contents += member;
    return '\x31' + der_length(contents.size()) + contents;
}

// OpenSSL 3.0 always adds a signing-time attribute (later versions have CMS_NO_SIGNING_TIME). A
// PAdES signature carries its time in the signature dictionary only, so the attribute is taken
// out and the remaining ones are signed again, with the digest the signer info names.
void drop_signing_time(CMS_SignerInfo* si, EVP_PKEY* key, OSSL_LIB_CTX* library) {
    const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (at < 0)
        return;
    X509_ATTRIBUTE_free(CMS_signed_delete_attr(si, at));
    const std::string attributes = signed_attributes_der(si);
    X509_ALGOR* digest_algorithm = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digest_algorithm, nullptr);
    char digest_name[80] = {};
    OBJ_obj2txt(digest_name, sizeof digest_name, digest_algorithm->algorithm, 0);
    // Edwards keys sign the data themselves, with no digest named.
    const bool edwards = EVP_PKEY_is_a(key, "ED25519") || EVP_PKEY_is_a(key, "ED448");
    DigestContext digest(EVP_MD_CTX_new());
    std::size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(attributes.data());
    if (!digest ||
        EVP_DigestSignInit_ex(digest.get(), nullptr, edwards ? nullptr : digest_name, library, nullptr, key, nullptr) !=
            1 ||
        EVP_DigestSign(digest.get(), nullptr, &length, data, attributes.size()) != 1)
        throw Failure("İmza oluşturulamadı: " + openssl_reason());
    std::vector<unsigned char> signature(length);
    if (EVP_DigestSign(digest.get(), signature.data(), &length, data, attributes.size()) != 1 ||
        ASN1_STRING_set(CMS_SignerInfo_get0_signature(si), signature.data(), int(length)) != 1)
        throw Failure("İmza oluşturulamadı: " + openssl_reason());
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
    SignatureFormat format = SignatureFormat::pades;
    std::size_t max_size = 0;
};

Pkcs12Signer::Pkcs12Signer(std::unique_ptr<Keys> keys) : keys_(std::move(keys)) {}
Pkcs12Signer::~Pkcs12Signer() = default;

std::unique_ptr<Pkcs12Signer> Pkcs12Signer::load(const mu::Bytes& pfx, const std::string& password,
                                                 SignatureFormat format) {
    if (pfx.empty())  // OpenSSL makes no reader over nothing, which would read as missing memory
        throw Failure(CERTIFICATE_UNREADABLE);
    auto keys = std::make_unique<Keys>();
    keys->format = format;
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

SignatureFormat Pkcs12Signer::format() const { return keys_->format; }

std::size_t Pkcs12Signer::max_signature_size() const { return keys_->max_size; }

mu::Bytes Pkcs12Signer::sign(const unsigned char* data, std::size_t size) const {
    static const unsigned char nothing = 0;
    Bio in = memory_bio(size ? data : &nothing, size);
    const bool pades = keys_->format == SignatureFormat::pades;
    // CMS_CADES adds the ESS signing-certificate-v2 attribute, binding the signer's certificate.
    const unsigned int flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP | (pades ? CMS_CADES : 0);
    Cms cms(CMS_sign_ex(keys_->cert.get(), keys_->key.get(), keys_->chain.get(), in.get(), flags, keys_->library.get(),
                        nullptr));
    if (!cms)
        throw Failure("İmza oluşturulamadı.", openssl_reason());
    if (pades)
        drop_signing_time(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0), keys_->key.get(),
                          keys_->library.get());
    const int length = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (length <= 0)
        throw Failure("İmza oluşturulamadı.", openssl_reason());
    mu::Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_CMS_ContentInfo(cms.get(), &out);
    return der;
}

}  // namespace velumo::engine
