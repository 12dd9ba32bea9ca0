#pragma once
// A signing key with its certificate and the certificate chain, loaded from a PKCS#12 file (.pfx,
// .p12), and the detached CMS signatures made with them. OpenSSL only; MuPDF signs through
// pdf_signer.h. The OpenSSL objects stay inside (owned, freed with the signer).

#include <cstddef>
#include <memory>
#include <string>

#include "mupdf/bytes.h"

namespace velumo::engine {

inline constexpr const char* CERTIFICATE_UNREADABLE = "Sertifika açılamadı. Dosyayı ve parolayı kontrol edin.";

// How a signature is made. PAdES (baseline B-B) is what current validators expect; the plain
// PKCS#7 form is kept for old verifiers.
enum class SignatureFormat {
    pades,  // SubFilter ETSI.CAdES.detached; ESS signing-certificate-v2; no signing-time attribute
    pkcs7,  // SubFilter adbe.pkcs7.detached; a signing-time attribute
};

// The signer certificate's subject, UTF-8; a part the subject lacks is empty.
struct SubjectName {
    std::string common_name;
    std::string organization;
    std::string unit;
    std::string email;
    std::string country;
};

class Pkcs12Signer {
public:
    // Throws Failure(CERTIFICATE_UNREADABLE) when the data is no PKCS#12 file, the password does
    // not open it, or it holds no key with its certificate. The password is read where it stands
    // (UTF-8), never copied. Files protected in the old RC2/3DES way open too. Its signatures are
    // made in `format`.
    static std::unique_ptr<Pkcs12Signer> load(const mu::Bytes& pfx, const std::string& password,
                                              SignatureFormat format = SignatureFormat::pades);
    ~Pkcs12Signer();
    Pkcs12Signer(const Pkcs12Signer&) = delete;
    Pkcs12Signer& operator=(const Pkcs12Signer&) = delete;

    const SubjectName& subject() const;
    SignatureFormat format() const;
    // The DER of a detached CMS SignedData over the data: SHA-256, the signed attributes of the
    // format, the signer certificate and the file's other certificates, each once. Throws Failure.
    mu::Bytes sign(const unsigned char* data, std::size_t size) const;
    // No signature of sign() is longer.
    std::size_t max_signature_size() const;

private:
    struct Keys;
    explicit Pkcs12Signer(std::unique_ptr<Keys> keys);
    std::unique_ptr<Keys> keys_;
};

}  // namespace velumo::engine
