/*
 * Builds on std::unique_ptr with the free function as part of the deleter's type, so ownership
 * moves with the holder and an empty one frees nothing.
 */
#pragma once
// Owners of OpenSSL objects: each frees its object with OpenSSL's own free function.

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace velumo::engine::ossl {

template <class T, auto Free>
struct Freer {
    void operator()(T* p) const noexcept { Free(p); }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

// Frees the certificates along with the stack, so a stack held this way must own a reference to
// each of its members.
inline void free_certificates(STACK_OF(X509) * certificates) noexcept { sk_X509_pop_free(certificates, X509_free); }

using Bio = Owned<BIO, BIO_free_all>;
using Pkcs12 = Owned<PKCS12, PKCS12_free>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Certificate = Owned<X509, X509_free>;
using Certificates = Owned<STACK_OF(X509), free_certificates>;
using Cms = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using Store = Owned<X509_STORE, X509_STORE_free>;
using DigestContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;

}  // namespace velumo::engine::ossl
