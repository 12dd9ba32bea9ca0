/*
 * Signs a document, changes it in several ways and checks what check_signatures reports: whether
 * the signed bytes still hold, what kind of change came later and how the certificate is judged.
 * Files travel as byte buffers, because a signature covers ranges of bytes and not the parsed
 * content. The validity found is compared with that of poppler's pdfsig, which runs as a separate
 * program and has to be installed. The summary test needs no file and builds its results by hand.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/atomic_write.h"
#include "core/file_bytes.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/pages/pages.h"
#include "engine/signing/certificate_signing.h"
#include "engine/signing/signature_check.h"
#include "engine/signing/signature_texts.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

mu::Bytes shared_file(const std::string& name) { return read_file((test::shared_dir() / name).string()); }

// Each call signs anew at the current time, so two results need not be equal byte for byte. A test
// that compares variants should derive them from one result.
mu::Bytes signed_document() {
    return sign_pdf_bytes(test::bytes_of(test::make_document({{595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa 1) Tj ET"}})),
                          shared_file("fixtures-tr/certs/imza-selfsigned-sifre123.p12"), "sifre123", 0);
}

// The file with `change` made to its first page and saved as the editor saves a signed file.
mu::Bytes saved_after(const mu::Bytes& file, const std::function<void(mu::Document&)>& change) {
    // Saving through the Session must leave the signed bytes as they are. The "written anew" case
    // below shows the contrast: a plain rewrite of the same document breaks the signature.
    Session session;
    session.adopt(mu::Document::open_bytes(file), std::nullopt, "");
    session.mutate([&](mu::Document& doc) { change(doc); });
    return saved_bytes(session);
}

// What poppler says of each signature: valid or not.
std::vector<bool> pdfsig_validity(const mu::Bytes& file) {
    // pdfsig reads from a path, so the bytes need a file first.
    const auto path = test::scratch_dir() / "imzali.pdf";
    write_file_atomically(path, file);
    std::istringstream out(test::run_process("pdfsig", {path.string()}).out);
    std::vector<bool> valid;
    // Each validation line gives one entry, in the order printed, so a file without such lines
    // gives an empty list. A verdict other than the exact "Signature is Valid." counts as not
    // valid.
    for (std::string line; std::getline(out, line);)
        if (line.find("Signature Validation:") != std::string::npos)
            valid.push_back(line.find("Signature is Valid.") != std::string::npos);
    return valid;
}

// For each kind of file: what each signature's check finds, and that poppler agrees on validity.
TEST(SignatureCheck, EachSignatureIsCheckedAsReadersCheckIt) {
    using B = SignedBytes;
    using L = LaterChanges;
    using T = CertificateTrust;
    struct Expected {
        B bytes;
        L later;
        T trust;
    };
    const mu::Bytes ours = signed_document();
    mu::Bytes tampered = ours;
    // Flipping one bit changes the byte whatever its value was, and keeps the file's length and
    // offsets.
    tampered[20] ^= 1;  // inside the first signed range
    struct Case {
        const char* name;
        mu::Bytes file;
        std::vector<Expected> signatures;
    };
    // A note and a turned page both leave the signed bytes unchanged and differ only in the kind
    // of later change. In the last file neither signature can be read, yet both must still be
    // listed.
    const std::vector<Case> cases = {
        {"ours", ours, {{B::unchanged, L::none, T::self_signed}}},
        {"note after",
         saved_after(ours,
                     [](mu::Document& d) {
                         add_note(d, 0, {100, 100}, "Not");
                     }),
         {{B::unchanged, L::annotations, T::self_signed}}},
        {"page turned after",
         saved_after(ours, [](mu::Document& d) { rotate_pages(d, {0}, 90); }),
         {{B::unchanged, L::other, T::self_signed}}},
        {"byte changed", tampered, {{B::changed, L::none, T::self_signed}}},
        {"written anew", test::bytes_of(mu::Document::open_bytes(ours)), {{B::changed, L::none, T::self_signed}}},
        {"someone else's", shared_file("corpus/signed/lo-signed-valid.pdf"), {{B::unchanged, L::none, T::self_signed}}},
        {"no signature data",
         shared_file("corpus/signed/two-cades-sigs.pdf"),
         {{B::unreadable, L::none, T::invalid}, {B::unreadable, L::none, T::invalid}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checks = check_signatures(c.file);
        // Fatal, because the loop indexes the expected list by the same i.
        ASSERT_EQ(checks.size(), c.signatures.size());
        std::vector<bool> valid;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            EXPECT_EQ(checks[i].bytes, c.signatures[i].bytes) << i;
            EXPECT_EQ(checks[i].later, c.signatures[i].later) << i;
            EXPECT_EQ(checks[i].trust, c.signatures[i].trust) << i;
            valid.push_back(checks[i].valid());
        }
        // Comparing whole lists also checks that both find the same number of signatures, in the
        // same order.
        EXPECT_EQ(valid, pdfsig_validity(c.file));
    }
}

TEST(SignatureCheck, TheSignerAndTheTimeComeFromTheSignature) {
    const auto checks = check_signatures(signed_document());
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].field, "VelumoProImza1");
    EXPECT_EQ(checks[0].signer, "Test İmza");
    EXPECT_EQ(checks[0].sub_filter, "ETSI.CAdES.detached");
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(checks[0].signing_time);  // from /M: the signature carries no signing-time attribute
    // Allows ten minutes between signing and this check.
    EXPECT_LE(std::abs(*checks[0].signing_time - std::time(nullptr)), 600);
    EXPECT_TRUE(check_signatures(test::bytes_of(test::blank_document(1))).empty());
}

TEST(SignatureCheck, TheSummarySaysHowManyHoldInOneLine) {
    // Sets only the state of the bytes and leaves the other fields at their defaults.
    auto with = [](std::initializer_list<SignedBytes> states) {
        std::vector<SignatureCheck> checks;
        for (SignedBytes bytes : states) {
            SignatureCheck check;
            check.bytes = bytes;
            checks.push_back(check);
        }
        return signatures_summary(checks);
    };
    using B = SignedBytes;
    // One signature, two and more each have their own wording. A single invalid signature is given
    // its reason; among several, the invalid ones are merely counted, so one changed of three
    // reads "1 tanesi geçersiz".
    EXPECT_EQ(with({}), "İmza yok.");
    EXPECT_EQ(with({B::unchanged}), "İmzalı belge: 1 imza, geçerli.");
    EXPECT_EQ(with({B::unchanged, B::unchanged}), "İmzalı belge: 2 imza, ikisi de geçerli.");
    EXPECT_EQ(with({B::unchanged, B::unchanged, B::unchanged}), "İmzalı belge: 3 imza, hepsi geçerli.");
    EXPECT_EQ(with({B::changed}), "İmza geçersiz: imzadan sonra belge değiştirilmiş.");
    EXPECT_EQ(with({B::unreadable}), "İmza geçersiz: imza okunamadı.");
    EXPECT_EQ(with({B::unchanged, B::changed, B::unchanged}), "İmzalı belge: 3 imza, 1 tanesi geçersiz.");
    EXPECT_EQ(with({B::changed, B::unreadable}), "İmzalı belge: 2 imza, ikisi de geçersiz.");
}

}  // namespace
}  // namespace velumo::engine
