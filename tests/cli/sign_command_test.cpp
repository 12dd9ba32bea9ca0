/*
 * Runs the sign command on PDF fixtures and lets outside programs judge the result: pdfsig, mutool
 * and qpdf read the output independently of the code that wrote it. The accepted cases combine
 * different certificates with a password from the environment or from stdin, on plain and
 * encrypted documents. Another test reads the position of the new field from qpdf's JSON. The
 * refusal test pairs an input with the exact message expected and requires that no output file
 * appears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file_bytes.h"
#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;
using test::run_process;

// Shared by the wrong password and the damaged file: the command answers both with the same text,
// which is why that text names both causes.
const std::string CERTIFICATE_UNREADABLE = "Sertifika açılamadı. Dosyayı ve parolayı kontrol edin.\n";

std::string certificate(const std::string& name) { return fixture("certs/" + name); }

// The size test comes first so that std::equal can't read past the end of whole. It is strict, so
// a mere copy of the prefix doesn't count as a file with something appended.
bool starts_with(const mu::Bytes& whole, const mu::Bytes& prefix) {
    return whole.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// Every reader agrees that the signature is valid and covers the whole file.
void expect_valid_signature(const std::string& file) {
    const test::ProcessResult poppler = run_process("pdfsig", {file});
    EXPECT_NE(poppler.out.find("Signature is Valid."), std::string::npos) << poppler.out << poppler.err;
    // A valid signature may still cover just part of a file, so coverage is checked apart. The
    // search is case-sensitive and thus doesn't match pdfsig's "Not total document signed".
    EXPECT_NE(poppler.out.find("Total document signed"), std::string::npos) << poppler.out;
    const test::ProcessResult mupdf = run_process(MUTOOL, {"sign", "-v", file});
    EXPECT_NE(mupdf.out.find("The document is unchanged since signing."), std::string::npos) << mupdf.out << mupdf.err;
    test::expect_qpdf_clean(file);
}

TEST(SignCommand, SignsRealDocumentsWithEachCertificateAndPasswordRoute) {
    const test::Scratch files;
    struct Case {
        std::string document;
        std::string certificate;
        std::string stdin_text;  // with --password-stdin when not empty
        std::map<std::string, std::string> env;
        bool protected_input;
    };
    // The newline after a password on stdin is not part of it: the last case opens the same
    // certificate with "sifre123\n" that the first opens with "sifre123" from the environment.
    // VELUMO_PASSWORD is separate and opens the document, not the certificate.
    const Case cases[] = {
        {"lo-rapor.pdf", "imza-selfsigned-sifre123.p12", "", {{"VELUMO_CERT_PASSWORD", "sifre123"}}, false},
        {"latex-makale.pdf", "imza-selfsigned-3des-sifre123.p12", "sifre123\n", {}, false},
        {"enc-aes256-kullanici-sahip.pdf",
         "imza-selfsigned-bos-sifre.p12",
         "",
         {{"VELUMO_CERT_PASSWORD", ""}, {"VELUMO_PASSWORD", "kullanici"}},
         true},
        {"enc-aes256-kullanici-sahip.pdf",
         "imza-selfsigned-sifre123.p12",
         "sifre123\n",
         {{"VELUMO_PASSWORD", "kullanici"}},
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Failures inside expect_valid_signature carry no case name of their own; the trace adds
        // it.
        SCOPED_TRACE(c.document + " / " + c.certificate);
        const std::string out = files("imzali-" + std::to_string(++n) + ".pdf");
        std::vector<std::string> args = {"sign", fixture(c.document), "--cert", certificate(c.certificate), "-o", out};
        if (!c.stdin_text.empty())
            args.push_back("--password-stdin");
        const test::ProcessResult r = run_process(VELUMO_CLI, args, c.stdin_text, c.env);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        expect_valid_signature(out);
        const mu::Bytes signed_pdf = read_file(out);
        // The signed copy of an encrypted document comes out unencrypted, with a notice on stderr
        // although the exit code is 0. A plain document is extended instead: its original bytes
        // stay in front and the signature follows them, with nothing on stderr.
        if (c.protected_input) {
            EXPECT_EQ(r.err, "İmzalı kopyaya parola taşınmaz.\n");
            EXPECT_EQ(run_process("qpdf", {"--show-encryption", out}).out, "File is not encrypted\n");
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(starts_with(signed_pdf, read_file(fixture(c.document))));
        }
    }
}

TEST(SignCommand, PageOptionPutsTheNumberedFieldOnThatPage) {
    const test::Scratch files;
    const std::string out = files("sayfa3.pdf");
    ASSERT_EQ(cli({"sign", fixture("latex-makale.pdf"), "--cert", certificate("imza-selfsigned-sifre123.p12"), "--page",
                   "3", "-o", out},
                  {{"VELUMO_CERT_PASSWORD", "sifre123"}})
                  .exit_code,
              0);
    // qpdf reports the field's page counted from one, as --page does, so 3 is expected on both
    // sides.
    const test::ProcessResult r = run_process("qpdf", {"--json", "--json-key=acroform", out});
    const QJsonArray fields = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["acroform"]["fields"].toArray();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0]["fullname"].toString(), "VelumoProImza3");
    EXPECT_EQ(fields[0]["fieldtype"].toString(), "/Sig");
    EXPECT_EQ(fields[0]["pageposfrom1"].toInt(), 3);
}

TEST(SignCommand, RefusalsLeaveNoOutput) {
    const test::Scratch files;
    const std::string damaged = files("bozuk.p12");
    {
        const mu::Bytes whole = read_file(certificate("imza-selfsigned-sifre123.p12"));
        // The first 100 bytes of a working certificate make a truncated one. Its case passes the
        // right password, so the refusal can come just from the file.
        std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 100);
    }
    struct Case {
        std::string what, document, certificate;
        std::map<std::string, std::string> env;
        std::string message;
    };
    const Case cases[] = {
        {"wrong password",
         "lo-rapor.pdf",
         certificate("imza-selfsigned-sifre123.p12"),
         {{"VELUMO_CERT_PASSWORD", "sifre12"}},
         CERTIFICATE_UNREADABLE},
        {"damaged file", "lo-rapor.pdf", damaged, {{"VELUMO_CERT_PASSWORD", "sifre123"}}, CERTIFICATE_UNREADABLE},
        {"no password given",
         "lo-rapor.pdf",
         certificate("imza-selfsigned-sifre123.p12"),
         {},
         "Sertifikanın parolasını VELUMO_CERT_PASSWORD ortam değişkeniyle ya da --password-stdin ile verin.\n"},
        {"protected document without its password",
         "enc-aes256-kullanici-sahip.pdf",
         certificate("imza-selfsigned-sifre123.p12"),
         {{"VELUMO_CERT_PASSWORD", "sifre123"}},
         "Belge parola korumalı: belgenin parolasını VELUMO_PASSWORD ortam değişkeniyle verin.\n"},
    };
    for (const Case& c : cases) {
        // The cases share one output name. That works because none may create it; a file left by
        // one case would make the later ones fail too.
        const std::string out = files("yok.pdf");
        const test::ProcessResult r = cli({"sign", fixture(c.document), "--cert", c.certificate, "-o", out}, c.env);
        // These command lines are well formed and fail on their content, hence 1 and not the 2 of
        // a usage error.
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(r.err, c.message) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
}

}  // namespace
}  // namespace velumo
