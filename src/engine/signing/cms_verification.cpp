/*
 * Parses a DER signature, checks it over the given content, and grades the first signer's
 * certificate. The two checks are separate: content_verifies leaves the certificate chain alone,
 * and trust_of runs even when the content does not match. The verdict starts as unreadable and
 * invalid, so each early return in verify_cms simply leaves what has not been established. The
 * chain check reports through a set of error codes that record_error fills and trust_of then sorts
 * by priority.
 */
#include "cms_verification.h"

#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <set>

#include "certificate_names.h"
#include "openssl_holders.h"

namespace velumo::engine {

namespace {

using ossl::Bio;
using ossl::Certificates;
using ossl::Cms;
using ossl::Store;
using StoreContext = ossl::Owned<X509_STORE_CTX, X509_STORE_CTX_free>;

Bio memory_bio(const unsigned char* data, std::size_t size) {
    static const unsigned char nothing = 0;
    // The BIO reads the caller's memory without copying it, so the data must outlive the BIO.
    // OpenSSL refuses a null pointer, which an empty buffer may have, so a static byte with length
    // 0 stands in.
    Bio bio(BIO_new_mem_buf(size ? data : &nothing, static_cast<int>(std::min<std::size_t>(size, INT_MAX))));
    if (!bio)
        throw std::bad_alloc();
    return bio;
}

std::optional<std::int64_t> signing_time_attribute(CMS_SignerInfo* si) {
    const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (at < 0)
        return std::nullopt;
    ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, at), 0);
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return std::nullopt;
    std::tm tm{};
    // Both accepted types are ASN1_STRING pointers in one union, and the string's own type tells
    // OpenSSL which format to parse.
    if (ASN1_TIME_to_tm(value->value.utctime, &tm) != 1)
        return std::nullopt;
    // The parsed fields are in UTC, so timegm is needed; mktime would shift the result by the
    // local time zone.
    return static_cast<std::int64_t>(timegm(&tm));
}

// The errors met on the way from the certificate to a root, each recorded and passed over so
// that all of them are seen.
int record_error(int ok, X509_STORE_CTX* context) {
    if (!ok) {
        auto* errors = static_cast<std::set<int>*>(X509_STORE_CTX_get_app_data(context));
        // A set keeps one copy of a code, however many certificates in the chain raise it.
        errors->insert(X509_STORE_CTX_get_error(context));
    }
    return 1;
}

CertificateTrust trust_of(X509* signer, STACK_OF(X509) * others) {
    Store roots(X509_STORE_new());
    StoreContext context(X509_STORE_CTX_new());
    if (!roots || !context)
        throw std::bad_alloc();
    // The system's roots as the hashed folder holds them (SSL_CERT_DIR, as OpenSSL's own tools
    // take it), each read when a chain asks for it: the whole bundle file would cost far more
    // than the check itself.
    const char* folder = std::getenv(X509_get_default_cert_dir_env());
    X509_STORE_load_path(roots.get(), folder ? folder : X509_get_default_cert_dir());
    // This must come before X509_STORE_CTX_init, which copies the callback from the store into the
    // context.
    X509_STORE_set_verify_cb(roots.get(), record_error);
    std::set<int> errors;
    if (X509_STORE_CTX_init(context.get(), roots.get(), signer, others) != 1)
        return CertificateTrust::invalid;
    // Set after the init, which resets the context's application data, and before the
    // verification, whose callback dereferences it.
    X509_STORE_CTX_set_app_data(context.get(), &errors);
    X509_verify_cert(context.get());
    ERR_clear_error();
    if (errors.empty())
        return CertificateTrust::trusted;
    // Not X509_check_issued: it also asks for the certificate-signing key usage, which a signing
    // certificate lacks.
    const bool own_issuer = X509_NAME_cmp(X509_get_subject_name(signer), X509_get_issuer_name(signer)) == 0 &&
                            X509_verify(signer, X509_get0_pubkey(signer)) == 1;
    auto met = [&errors](std::initializer_list<int> codes) {
        for (int code : codes)
            if (errors.count(code))
                return true;
        return false;
    };
    // A missing path to a root outranks the other errors. A self-signed certificate that has also
    // expired records both codes and is reported as self_signed, not expired.
    if (met({X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN,
             X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
             X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE}))
        return own_issuer ? CertificateTrust::self_signed : CertificateTrust::unknown_issuer;
    // Here the chain raised none of the codes above. Expiry alone gives expired, but expiry
    // together with, say, X509_V_ERR_INVALID_CA gives invalid.
    for (int code : errors)
        if (code != X509_V_ERR_CERT_HAS_EXPIRED && code != X509_V_ERR_CERT_NOT_YET_VALID)
            return CertificateTrust::invalid;
    return CertificateTrust::expired;
}

// The content signed: the bytes themselves, or for adbe.pkcs7.sha1 the digest the CMS carries,
// which must be the bytes' SHA-1.
bool content_verifies(CMS_ContentInfo* cms, const mu::Bytes& content, bool digest_inside) {
    // CMS_BINARY keeps line endings from being translated before hashing. Without
    // CMS_NO_SIGNER_CERT_VERIFY the call would also check the chain, and with the null store
    // passed here it would fail.
    const unsigned int flags = CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY;
    if (!digest_inside) {
        Bio data = memory_bio(content.data(), content.size());
        return CMS_verify(cms, nullptr, nullptr, data.get(), nullptr, flags) == 1;
    }
    Bio carried(BIO_new(BIO_s_mem()));
    if (!carried)
        throw std::bad_alloc();
    // With no detached data given, OpenSSL verifies the content inside the CMS and writes it to
    // the BIO.
    if (CMS_verify(cms, nullptr, nullptr, nullptr, carried.get(), flags) != 1)
        return false;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(content.data(), content.size(), digest);
    char* inside = nullptr;
    const long length = BIO_get_mem_data(carried.get(), &inside);
    // The signature covers only the carried digest, so this comparison is what ties it to the
    // content. The length is tested first so that memcmp never reads past a shorter one. The
    // pointer belongs to the BIO and is not freed.
    return length == SHA_DIGEST_LENGTH && std::memcmp(inside, digest, SHA_DIGEST_LENGTH) == 0;
}

}  // namespace

CmsVerdict verify_cms(const mu::Bytes& cms_der, const mu::Bytes& content, bool digest_inside) {
    CmsVerdict verdict;
    Bio in = memory_bio(cms_der.data(), cms_der.size());
    // Only one DER structure is read, so zero padding after it is left unread.
    Cms cms(d2i_CMS_bio(in.get(), nullptr));
    STACK_OF(CMS_SignerInfo)* infos = cms ? CMS_get0_SignerInfos(cms.get()) : nullptr;
    if (!infos || sk_CMS_SignerInfo_num(infos) < 1) {
        ERR_clear_error();
        return verdict;
    }
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
    // Links each signer info to its certificate among those in the CMS; without this step the
    // signer fetched next would be null.
    CMS_set1_signers_certs(cms.get(), nullptr, 0);
    X509* signer = nullptr;
    // The certificate is borrowed from the CMS, so it is valid only while cms lives and must not
    // be freed here.
    CMS_SignerInfo_get0_algs(si, nullptr, &signer, nullptr, nullptr);
    verdict.signing_time = signing_time_attribute(si);
    // Without a certificate the verdict keeps the signing time but stays unreadable.
    if (!signer) {
        ERR_clear_error();
        return verdict;
    }
    verdict.signer = display_name(subject_of(signer));
    verdict.bytes = content_verifies(cms.get(), content, digest_inside) ? SignedBytes::unchanged : SignedBytes::changed;
    ERR_clear_error();
    // These come from the signature itself, so they can only help to build the chain; the roots
    // come from the store alone.
    Certificates others(CMS_get1_certs(cms.get()));
    verdict.trust = trust_of(signer, others.get());
    return verdict;
}

}  // namespace velumo::engine
