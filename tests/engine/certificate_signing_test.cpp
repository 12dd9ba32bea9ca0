/*
 * Signs PDFs with PKCS#12 certificates through sign_pdf_bytes, then judges the result from the
 * signed bytes alone, reopening them and checking the CMS with OpenSSL. Most signature checks pass
 * through signed_parts, which finds a field by name and cuts out the covered bytes and the CMS for
 * verifies, certificate_names and has_signed_attribute. Other tests look at where the box lands
 * and what it shows, at a second signature on a signed file, and at the message given for each
 * refused input. The last one signs an encrypted document by way of an unencrypted copy taken from
 * a session.
 */
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

#include "core/file_bytes.h"
#include "engine/document/page_render.h"
#include "engine/signing/certificate_signing.h"
#include "engine/signing/cms_verification.h"
#include "engine/signing/openssl_holders.h"
#include "engine/signing/pkcs12_signer.h"
#include "engine/signing/signature_placement.h"
#include "engine/text/text_extraction.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/failure_of.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

using test::failure_of;

using ossl::Bio;
using Cert = ossl::Certificate;
using Certs = ossl::Certificates;
using ossl::Cms;
using ossl::Key;
using ossl::Store;

mu::Bytes certificate_file(const char* name) {
    return read_file((test::shared_dir() / "fixtures-tr/certs" / name).string());
}
// Certificates under RC2, as older tools protect them: readable through OpenSSL's legacy provider.
mu::Bytes rc2_certificate_file() {
    return read_file((test::source_dir() / "tests/fixtures/imza-rc2-sifre123.p12").string());
}
mu::Bytes fixture_pdf(const char* name) { return read_file((test::shared_dir() / "fixtures-tr" / name).string()); }

// The BIO reads straight from the caller's buffer without copying it, so the bytes must outlive
// the returned holder. Callers pass a named buffer or a member of one, not a temporary.
Bio memory(const mu::Bytes& bytes) { return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()))); }

std::string common_name(X509* cert) {
    // Zero-filled, so a certificate without a common name gives an empty string. At most 255 bytes
    // of a longer name are kept.
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
    return name;
}

// The fixtures' certificate, as the trust anchor for verifying what it signed.
Cert fixture_certificate() {
    const mu::Bytes p12 = certificate_file("imza-selfsigned-sifre123.p12");
    Bio in = memory(p12);
    ossl::Pkcs12 parsed(d2i_PKCS12_bio(in.get(), nullptr));
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // PKCS12_parse hands over its own references to the key and the certificate. The key isn't
    // needed for verifying and is freed at once, while the certificate passes to the returned
    // holder. The null last argument leaves out any further certificates in the file.
    PKCS12_parse(parsed.get(), "sifre123", &key, &cert, nullptr);
    EVP_PKEY_free(key);
    return Cert(cert);
}

// What a signature field holds and what it covers, read back from the signed file.
struct SignedParts {
    // As in /ByteRange: start and length of the first range, then start and length of the second.
    // With {0, 1000, 1202, 300} the file has 1502 bytes and the gap runs from 1000 up to 1202.
    std::array<long long, 4> range{};
    mu::Bytes covered;             // the bytes of both ranges
    mu::Bytes cms;                 // /Contents, zero padding included
    bool gap_is_contents = false;  // the bytes between the ranges are exactly <hex>
};

// Reopens the bytes and looks the field up under the AcroForm, so it sees what a reader of the
// saved file would see. The field must exist and be signed, because its ranges are used as offsets
// into pdf without a bounds check.
SignedParts signed_parts(const mu::Bytes& pdf, const std::string& field_name) {
    mu::Document doc = mu::Document::open_bytes(pdf);
    const char* name = field_name.c_str();
    // The object is borrowed from doc, which therefore has to stay open until the ranges and the
    // contents have been read.
    pdf_obj* value = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* fields = pdf_dict_getp(ctx, pdf_trailer(ctx, doc.pdf()), "Root/AcroForm/Fields");
        return pdf_dict_get(ctx, pdf_lookup_field(ctx, fields, name), PDF_NAME(V));
    });
    SignedParts parts;
    for (int i = 0; i < 4; ++i)
        parts.range[i] = mu::call([&](fz_context* ctx) noexcept {
            return pdf_array_get_int(ctx, pdf_dict_get(ctx, value, PDF_NAME(ByteRange)), i);
        });
    const auto [start, first, second, length] = parts.range;
    parts.covered.assign(pdf.begin() + start, pdf.begin() + start + first);
    parts.covered.insert(parts.covered.end(), pdf.begin() + second, pdf.begin() + second + length);
    // Points into the string object held by doc. It is copied into parts.cms before doc closes at
    // the end of the function.
    const char* data = nullptr;
    const std::size_t size = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* contents = pdf_dict_get(ctx, value, PDF_NAME(Contents));
        data = pdf_to_str_buf(ctx, contents);
        return pdf_to_str_len(ctx, contents);
    });
    parts.cms.assign(data, data + size);
    // The contents are written in hex, two digits a byte, between angle brackets. For 100 bytes of
    // contents and ranges {0, 1000, 1202, 300}, '<' is at 1000, '>' at 1201, and the gap is 2 *
    // 100 + 2 = 202 bytes. Any other byte left out of the ranges would break the equality.
    parts.gap_is_contents =
        pdf[start + first] == '<' && pdf[second - 1] == '>' && std::size_t(second - start - first) == 2 * size + 2;
    return parts;
}

// DER carries its own length, so decoding stops at the end of the CMS structure and the zero
// padding after it does no harm. Bytes that don't decode give an empty holder, which verifies
// tests for.
Cms cms_of(const SignedParts& parts) {
    Bio in = memory(parts.cms);
    return Cms(d2i_CMS_bio(in.get(), nullptr));
}

// Verifies the detached CMS over the covered bytes, the chain ending at `anchor`.
bool verifies(const SignedParts& parts, X509* anchor) {
    Cms cms = cms_of(parts);
    Store store(X509_STORE_new());
    // The store takes its own reference, so the caller keeps ownership of anchor. As the sole
    // entry, it is the one certificate a chain may end at.
    X509_STORE_add_cert(store.get(), anchor);
    Bio content = memory(parts.covered);
    // No extra certificates are passed, so the signer's certificate has to come from the CMS
    // itself. CMS_BINARY keeps OpenSSL from converting line endings, which would change the digest
    // of the PDF bytes. A result of 1 needs both a matching signature and a chain ending at the
    // anchor.
    return cms && CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) == 1;
}

// A multiset, so a certificate embedded twice shows up as two equal names instead of merging into
// one.
std::multiset<std::string> certificate_names(const SignedParts& parts) {
    Cms cms = cms_of(parts);
    Certs certs(CMS_get1_certs(cms.get()));
    std::multiset<std::string> names;
    for (int i = 0; i < sk_X509_num(certs.get()); ++i)
        names.insert(common_name(sk_X509_value(certs.get(), i)));
    return names;
}

bool starts_with(const mu::Bytes& whole, const mu::Bytes& prefix) {
    // Equal inputs give false: an update must add something. The size test comes first because
    // std::equal would otherwise read past the end of a shorter file.
    return whole.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

TEST(CertificateSigning, EachKindOfCertificateFileSignsTheWholeFileAsAnUpdate) {
    const mu::Bytes pdf = fixture_pdf("lo-rapor.pdf");
    const Cert anchor = fixture_certificate();
    const std::tuple<const char*, mu::Bytes, const char*> certificates[] = {
        {"AES", certificate_file("imza-selfsigned-sifre123.p12"), "sifre123"},
        {"empty password", certificate_file("imza-selfsigned-bos-sifre.p12"), ""},
        {"3DES", certificate_file("imza-selfsigned-3des-sifre123.p12"), "sifre123"},
        {"RC2", rc2_certificate_file(), "sifre123"}};
    for (const auto& [what, pfx, password] : certificates) {
        SCOPED_TRACE(what);
        const mu::Bytes signed_pdf = sign_pdf_bytes(pdf, pfx, password, 0);
        // The original bytes come first and unchanged, which is what makes the signature an
        // incremental update and not a rewrite.
        EXPECT_TRUE(starts_with(signed_pdf, pdf));
        // The number in the field name is the page index plus one: page 0 gives 1 here, and page 2
        // gives 3 in a later test.
        const SignedParts parts = signed_parts(signed_pdf, "VelumoProImza1");
        EXPECT_EQ(parts.range[0], 0);
        // Starting at 0 and ending at the last byte, with a gap that is exactly the contents,
        // leaves no other part of the file uncovered.
        EXPECT_EQ(parts.range[2] + parts.range[3], static_cast<long long>(signed_pdf.size()));
        EXPECT_TRUE(parts.gap_is_contents);
        EXPECT_TRUE(verifies(parts, anchor.get()));
        EXPECT_EQ(certificate_names(parts), std::multiset<std::string>{"Test İmza"});
    }
}

std::string sub_filter(const mu::Bytes& pdf, const std::string& field_name) {
    mu::Document doc = mu::Document::open_bytes(pdf);
    const char* name = field_name.c_str();
    // The name pointer belongs to doc. It is copied into the returned string before doc is
    // destroyed.
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* fields = pdf_dict_getp(ctx, pdf_trailer(ctx, doc.pdf()), "Root/AcroForm/Fields");
        return pdf_to_name(ctx, pdf_dict_getp(ctx, pdf_lookup_field(ctx, fields, name), "V/SubFilter"));
    });
}

bool has_signed_attribute(const SignedParts& parts, int nid) {
    Cms cms = cms_of(parts);
    // Looks at the first signer alone. The pointer is borrowed from cms and is valid as long as
    // that holder lives.
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
    // Passing -1 starts the search at the first attribute. The result is an index, so 0 already
    // means found, and a negative value means the attribute is absent.
    return CMS_signed_get_attr_by_NID(si, nid, -1) >= 0;
}

// PAdES baseline B-B by default: the signer's certificate bound by ESS signing-certificate-v2 and
// the time only in the signature dictionary; the old form on request, with its signing time.
TEST(CertificateSigning, SignaturesArePadesUnlessThePkcs7FormIsAskedFor) {
    const mu::Bytes pdf = test::bytes_of(test::blank_document(1));
    const mu::Bytes pfx = certificate_file("imza-selfsigned-sifre123.p12");
    const struct {
        SignatureFormat format;
        const char* sub_filter;
        // Whether each signed attribute must be present. The two forms are exact opposites here,
        // so an attribute that turns up in the wrong form fails as surely as a missing one.
        bool signing_certificate, signing_time;
    } cases[] = {
        {SignatureFormat::pades, "ETSI.CAdES.detached", true, false},
        {SignatureFormat::pkcs7, "adbe.pkcs7.detached", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub_filter);
        const mu::Bytes signed_pdf = sign_pdf_bytes(pdf, pfx, "sifre123", 0, std::nullopt, c.format);
        const SignedParts parts = signed_parts(signed_pdf, "VelumoProImza1");
        EXPECT_EQ(sub_filter(signed_pdf, "VelumoProImza1"), c.sub_filter);
        EXPECT_TRUE(verifies(parts, fixture_certificate().get()));
        EXPECT_EQ(has_signed_attribute(parts, NID_id_smime_aa_signingCertificateV2), c.signing_certificate);
        EXPECT_EQ(has_signed_attribute(parts, NID_pkcs9_signingTime), c.signing_time);
        EXPECT_EQ(certificate_names(parts), std::multiset<std::string>{"Test İmza"});
        EXPECT_EQ(parts.range[2] + parts.range[3], static_cast<long long>(signed_pdf.size()));
    }
}

// A key pair, a CA and a leaf it issued, packed into a PKCS#12 file that also lists the leaf
// among its other certificates, as some exporters do.
struct Chain {
    // Kept apart from the file so that tests can use it as the trust anchor.
    Cert root;
    mu::Bytes p12;
};

// A null issuer makes the certificate self-signed: it then names itself as issuer, and issuer_key
// has to be the private half of key.
Cert issue(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, bool ca, long serial) {
    Cert cert(X509_new());
    X509* x = cert.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Valid from an hour ago for 30 days, so the certificate is already in force when the test
    // verifies with it.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // Needs the subject set above, since a self-signed certificate copies its own subject as its
    // issuer.
    X509_set_issuer_name(x, X509_get_subject_name(issuer ? issuer : x));
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, issuer ? issuer : x, x, nullptr, nullptr, 0);
    const char* constraints = ca ? "critical,CA:TRUE" : "critical,CA:FALSE";
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_basic_constraints, constraints);
    X509_add_ext(x, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
    // Signing comes last because the signature covers all the fields set before it. A later change
    // would invalidate it.
    X509_sign(x, issuer_key, EVP_sha256());
    return cert;
}

Chain make_chain(const char* password) {
    Key root_key(EVP_EC_gen("P-256"));
    Key leaf_key(EVP_EC_gen("P-256"));
    Chain chain{issue("Deneme Kök Sertifika", root_key.get(), nullptr, root_key.get(), true, 1), {}};
    Cert leaf = issue("Deneme İmzacı", leaf_key.get(), chain.root.get(), root_key.get(), false, 2);
    Certs others(sk_X509_new_null());
    // The stack owns what is pushed onto it. Duplicates go in, so that the stack and the holders
    // of root and leaf each free their own object.
    sk_X509_push(others.get(), X509_dup(chain.root.get()));
    sk_X509_push(others.get(), X509_dup(leaf.get()));
    // The zeros choose OpenSSL's default algorithms and iteration counts. The leaf goes in twice,
    // as the key's own certificate and again within others.
    ossl::Pkcs12 p12(PKCS12_create(password, "Deneme", leaf_key.get(), leaf.get(), others.get(), 0, 0, 0, 0, 0));
    // The first call just measures. The second writes and moves its pointer past the end, so it
    // gets the separate variable out.
    const int size = i2d_PKCS12(p12.get(), nullptr);
    chain.p12.resize(static_cast<std::size_t>(size));
    unsigned char* out = chain.p12.data();
    i2d_PKCS12(p12.get(), &out);
    return chain;
}

TEST(CertificateSigning, ChainCertificatesGoIntoTheCmsOnce) {
    const Chain chain = make_chain("zincir");
    const mu::Bytes pdf = test::bytes_of(test::blank_document(1));
    const SignedParts parts = signed_parts(sign_pdf_bytes(pdf, chain.p12, "zincir", 0), "VelumoProImza1");
    // The file lists three certificates, root, leaf and leaf again. Two names here mean the
    // repeated leaf was dropped and the root kept.
    EXPECT_EQ(certificate_names(parts), (std::multiset<std::string>{"Deneme Kök Sertifika", "Deneme İmzacı"}));
    // The root alone is trusted: the leaf is reached through the chain the signature carries.
    EXPECT_TRUE(verifies(parts, chain.root.get()));
    // The system trusts no such root: the verifier follows the chain and says so.
    const CmsVerdict verdict = verify_cms(parts.cms, parts.covered);
    EXPECT_EQ(verdict.bytes, SignedBytes::unchanged);
    EXPECT_EQ(verdict.trust, CertificateTrust::unknown_issuer);
    EXPECT_EQ(verdict.signer, "Deneme İmzacı");
    // A folder of roots that holds it, as OpenSSL finds a root by its subject's hash.
    const auto roots = test::scratch_dir();
    // Eight hex digits, ".0" and the terminating zero take 11 of the 16 bytes.
    char hashed[16];
    std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(chain.root.get()));
    Bio pem(BIO_new_file((roots / hashed).c_str(), "w"));
    PEM_write_bio_X509(pem.get(), chain.root.get());
    // Closes the file and flushes it to disk. Without this the verifier could find an empty or
    // partial certificate.
    pem.reset();
    // The variable applies to the whole process, hence the unsetenv at the end. The same CMS was
    // judged unknown_issuer a few lines up, so the verifier has to take up the new folder on its
    // next call.
    setenv("SSL_CERT_DIR", roots.c_str(), 1);
    EXPECT_EQ(verify_cms(parts.cms, parts.covered).trust, CertificateTrust::trusted);
    unsetenv("SSL_CERT_DIR");
}

TEST(CertificateSigning, TheFieldSitsInItsBoxOnTheChosenPageAndShowsTheSigner) {
    mu::Document doc = test::blank_document(3);
    const mu::Bytes pdf = test::bytes_of(doc);
    const mu::Bytes signed_pdf = sign_pdf_bytes(pdf, certificate_file("imza-selfsigned-sifre123.p12"), "sifre123", 2);
    mu::Document result = mu::Document::open_bytes(signed_pdf);
    for (int page = 0; page < 3; ++page) {
        auto widget = mu::call([&](fz_context* ctx) noexcept {
            pdf_page* p = pdf_load_page(ctx, result.pdf(), page);
            pdf_annot* w = pdf_first_widget(ctx, p);
            // The widget goes away with its page, so its dictionary gets a reference of its own
            // before the page is dropped. The holder below adopts that reference and releases it
            // after each round.
            pdf_obj* obj = w ? pdf_keep_obj(ctx, pdf_annot_obj(ctx, w)) : nullptr;
            fz_drop_page(ctx, &p->super);
            return obj;
        });
        auto held = mu::ObjHolder::adopt(widget);
        // Pages 0 and 1 must have no widget at all, since the signature was asked for on index 2,
        // the last page.
        if (page < 2) {
            EXPECT_FALSE(held) << page;
            continue;
        }
        ASSERT_TRUE(held);
        const fz_rect rect =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_rect(ctx, widget, PDF_NAME(Rect)); });
        // PDF coordinates, with y from the bottom. The box is 220 by 76 points, and on this 842
        // point page its y range of 42 to 118 equals 724 to 800 counted from the top.
        EXPECT_EQ((Rect{rect.x0, rect.y0, rect.x1, rect.y1}), (Rect{72, 42, 292, 118}));  // the usual place, free here
        EXPECT_STREQ(
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_text_string(ctx, widget, PDF_NAME(T)); }),
            "VelumoProImza3");
    }

    // Drawn in the ink colour inside the box (page space: y from the top of the 842 pt page).
    const PagePixels pixels = render_page(result, 2, 1.0);
    int ink = 0, outside = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            // Rows are stride bytes apart, which need not equal width * 3. Each pixel takes three
            // bytes.
            const std::uint8_t* p = &pixels.samples[std::size_t(y) * pixels.stride + std::size_t(x) * 3];
            // Red below half and blue above red picks out bluish dark pixels. White fails the
            // first condition, and black or grey fails the second because its channels are equal.
            const bool dark = p[0] < 128 && p[2] > p[0];
            const bool inside = x >= 72 && x < 292 && y >= 842 - 118 && y < 842 - 42;
            (inside ? ink : outside) += dark ? 1 : 0;
        }
    // The box holds 220 * 76 = 16720 pixels at this scale, so the threshold asks for a modest
    // amount of drawing and doesn't depend on exact glyph shapes.
    EXPECT_GT(ink, 300);
    EXPECT_EQ(outside, 0);
}

// The signature field's box on a page of the signed file, in page space.
Rect field_box_on_page(const mu::Bytes& signed_pdf, int page_index) {
    mu::Document result = mu::Document::open_bytes(signed_pdf);
    auto page = result.load_page(page_index);
    // pdf_bound_annot applies the page's transform, so rotation is accounted for, unlike in the
    // raw /Rect. A page without a widget yields the empty rectangle.
    const fz_rect r = mu::call([&](fz_context* ctx) noexcept {
        pdf_annot* widget = pdf_first_widget(ctx, page.get());
        return widget ? pdf_bound_annot(ctx, widget) : fz_empty_rect;
    });
    return {r.x0, r.y0, r.x1, r.y1};
}

// Strict comparisons, so boxes that merely touch don't overlap: one ending at x 10 and one
// starting at x 10 are clear of each other.
bool overlaps(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Without a place given, the box keeps clear of what the page shows, as low as it can.
TEST(SignaturePlacement, TheBoxKeepsClearOfThePageContentAsLowAsItCan) {
    std::string body;  // full lines from the top down to 560 points above the bottom
    // Sixteen lines, 16 points apart, with baselines from 800 down to 560.
    for (int y = 800; y >= 560; y -= 16)
        body += "BT /F1 11 Tf 40 " + std::to_string(y) +
                " Td (Govde metni govde metni govde metni govde metni govde "
                "metni govde metni govde metni) Tj ET\n";
    struct Case {
        const char* what;
        test::PageSpec page;
        Rect expected;  // page space
    };
    // The box stays 220 by 76 throughout. The note's baseline at 80 lies inside the usual 42 to
    // 118 band, so the box moves to the right at the same height: 595 - 292 = 303 to 595 - 72 =
    // 523. The long last line blocks both sides, so the box returns to the left and rises 36
    // points, three steps of 12, from 724 to 688.
    const Case cases[] = {
        {"an empty page", {595, 842, "", 0}, {72, 724, 292, 800}},
        {"a note where the box usually goes",
         {595, 842, "BT /F1 12 Tf 72 80 Td (Sayfa sonu notu) Tj ET", 0},
         {303, 724, 523, 800}},
        {"a full page of text",
         {595, 842, body + "BT /F1 11 Tf 40 60 Td (" + std::string(90, 'x') + ") Tj ET", 0},
         {72, 688, 292, 764}},  // above the last line, in steps of 12 points
    };
    for (const Case& c : cases) {
        mu::Document doc = test::make_document({c.page});
        const Rect box = free_signature_box(doc, 0);
        EXPECT_EQ(box, c.expected) << c.what;
        // Checks the goal itself against the extracted words, independently of the expected
        // coordinates.
        for (const PageWord& word : page_words(doc, 0))
            EXPECT_FALSE(overlaps(word.bbox, box)) << c.what << ": " << word.text;
    }
}

// A place given is taken as it is, on a turned page too.
TEST(CertificateSigning, TheBoxGoesWhereAsked) {
    // Turned by 90 degrees, the 595 by 842 page is shown 842 wide and 595 high. The asked box is
    // in that turned page space, so signing has to map it back to the unrotated coordinates of
    // /Rect.
    mu::Document doc = test::make_document({{595, 842, "", 90}});
    const Rect asked{100, 200, 320, 276};
    const mu::Bytes signed_pdf =
        sign_pdf_bytes(test::bytes_of(doc), certificate_file("imza-selfsigned-sifre123.p12"), "sifre123", 0, asked);
    const Rect box = field_box_on_page(signed_pdf, 0);
    // The coordinates go through a transform, are written to the file and are transformed back, so
    // a small rounding difference is allowed.
    EXPECT_NEAR(box.x0, asked.x0, 0.01);
    EXPECT_NEAR(box.y0, asked.y0, 0.01);
    EXPECT_NEAR(box.x1, asked.x1, 0.01);
    EXPECT_NEAR(box.y1, asked.y1, 0.01);
}

TEST(CertificateSigning, SigningASignedCopyAgainKeepsTheFirstSignature) {
    const mu::Bytes pfx = certificate_file("imza-selfsigned-sifre123.p12");
    const mu::Bytes once = sign_pdf_bytes(test::bytes_of(test::blank_document(1)), pfx, "sifre123", 0);
    // Same page and certificate as the first time, so the plain field name is already taken and
    // the new field gets the suffix _2.
    const mu::Bytes twice = sign_pdf_bytes(once, pfx, "sifre123", 0);
    EXPECT_TRUE(starts_with(twice, once));
    const Cert anchor = fixture_certificate();
    const SignedParts first = signed_parts(twice, "VelumoProImza1");
    const SignedParts second = signed_parts(twice, "VelumoProImza1_2");
    // The first signature still ends where the once-signed file ended. The second update lies
    // beyond its ranges, which is why it still verifies, while the second signature covers the
    // first one as well.
    EXPECT_EQ(first.range[2] + first.range[3], static_cast<long long>(once.size()));
    EXPECT_EQ(second.range[2] + second.range[3], static_cast<long long>(twice.size()));
    EXPECT_TRUE(verifies(first, anchor.get()));
    EXPECT_TRUE(verifies(second, anchor.get()));
}

TEST(CertificateSigning, RefusesWhatItCannotSign) {
    const mu::Bytes pdf = test::bytes_of(test::blank_document(2));
    const mu::Bytes pfx = certificate_file("imza-selfsigned-sifre123.p12");
    // The first half of a valid file, so it begins like a real PKCS#12 but ends too early.
    const mu::Bytes truncated(pfx.begin(), pfx.begin() + static_cast<long>(pfx.size() / 2));
    struct Case {
        const char* what;
        mu::Bytes pdf, pfx;
        std::string password;
        int page;
        std::string message;
    };
    // Each case spoils one input and keeps the others valid, so the message can be traced to that
    // input. Page 2 is one past the end of the two-page document, as pages count from 0. The four
    // certificate cases share one message, whether the password or the file is at fault.
    const Case cases[] = {
        {"wrong password", pdf, pfx, "sifre12", 0, CERTIFICATE_UNREADABLE},
        {"empty password for a protected file", pdf, pfx, "", 0, CERTIFICATE_UNREADABLE},
        {"damaged file", pdf, truncated, "sifre123", 0, CERTIFICATE_UNREADABLE},
        {"a PDF given as certificate", pdf, pdf, "sifre123", 0, CERTIFICATE_UNREADABLE},
        {"page outside", pdf, pfx, "sifre123", 2, "İmzalanacak sayfa belgede yok."},
        {"encrypted document", fixture_pdf("enc-aes256-kullanici-sahip.pdf"), pfx, "sifre123", 0,
         "Bu belge olduğu gibi imzalanamıyor: parola korumalı ya da onarılması gerekmiş."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_of([&] { sign_pdf_bytes(c.pdf, c.pfx, c.password, c.page); }), c.message) << c.what;
}

TEST(CertificateSigning, AProtectedDocumentIsSignedAsAnUnencryptedCopy) {
    Session session;
    mu::Document doc = mu::Document::open_bytes(fixture_pdf("enc-aes256-kullanici-sahip.pdf"));
    ASSERT_TRUE(doc.authenticate("kullanici"));
    // Giving the right password doesn't change the answer: the file's bytes are still encrypted,
    // and signing appends to those bytes.
    EXPECT_FALSE(signable_as_is(doc));
    // doc is moved into the session here, so the checks below go through session or the reopened
    // copy.
    session.adopt(std::move(doc), std::nullopt, "kullanici");

    const mu::Bytes copy = serialise(signing_copy_job(session));
    // Opened without a password, to show that the copy itself carries no encryption.
    mu::Document reopened = mu::Document::open_bytes(copy);
    EXPECT_FALSE(reopened.needs_password());
    EXPECT_TRUE(signable_as_is(reopened));
    // sign_pdf_bytes refused the encrypted original in the test above, but accepts this copy. Page
    // index 1 gives the field name VelumoProImza2.
    const mu::Bytes signed_pdf = sign_pdf_bytes(copy, certificate_file("imza-selfsigned-sifre123.p12"), "sifre123", 1);
    EXPECT_TRUE(verifies(signed_parts(signed_pdf, "VelumoProImza2"), fixture_certificate().get()));
    EXPECT_TRUE(session.keeps_encryption());  // the open document keeps its protection
}

}  // namespace
}  // namespace velumo::engine
