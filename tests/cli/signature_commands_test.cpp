/*
 * Follows signatures through later changes to a file and compares velumo-cli's view of them with
 * that of outside tools. Helpers sign a document, turn pdfsig's output into a list of verdicts,
 * and cut the signed bytes and the CMS out of a PDF. With these the tests check that appended
 * notes keep a signature valid, that rewriting commands are refused until --break-signatures is
 * given, and that the signatures command matches pdfsig. The last test has OpenSSL verify new
 * signatures in both formats the settings offer.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_bytes.h"
#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;
using test::run_process;

const std::string BREAKS =
    "Bu değişiklik belgedeki imzaları geçersiz kılacak. Devam etmek için --break-signatures verin.\n";

std::string corpus(const std::string& name) { return (test::shared_dir() / "corpus" / name).string(); }

// `document` signed by the fixtures' certificate into `out`.
void sign(const std::string& document, const std::string& out, const std::map<std::string, std::string>& env = {}) {
    // The caller's variables are kept and the certificate password is added to them, so a test can
    // also pass XDG_CONFIG_HOME.
    std::map<std::string, std::string> with_password = env;
    with_password["VELUMO_CERT_PASSWORD"] = "sifre123";
    const auto r =
        cli({"sign", document, "--cert", fixture("certs/imza-selfsigned-sifre123.p12"), "-o", out}, with_password);
    // A fatal failure returns from this helper alone. The calling test goes on, and its own checks
    // then fail on the missing file.
    ASSERT_EQ(r.exit_code, 0) << r.err;
}

struct Poppler {
    std::vector<bool> valid;  // per signature
    bool whole = false;       // every signature covers the whole file
    std::string out;
};

// Adds one verdict for each "Signature Validation:" line, in pdfsig's order. An unsigned file
// gives an empty valid together with whole set to true, since whole is derived from the absence of
// a message; whole therefore says something just when valid has entries. The exit code is left to
// the callers, who judge by the parsed result.
Poppler pdfsig(const std::string& file, const std::string& password = {}) {
    Poppler p;
    std::vector<std::string> args = {file};
    if (!password.empty())
        args.insert(args.begin(), {"-upw", password});
    p.out = run_process("pdfsig", args).out;
    std::istringstream lines(p.out);
    p.whole = p.out.find("Not total document signed") == std::string::npos;
    for (std::string line; std::getline(lines, line);)
        if (line.find("Signature Validation:") != std::string::npos)
            p.valid.push_back(line.find("Signature is Valid.") != std::string::npos);
    return p;
}

// Strictly longer, so an unchanged copy fails the check; the size test also keeps std::equal
// inside whole.
bool starts_with(const mu::Bytes& whole, const mu::Bytes& prefix) {
    return whole.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// The check that must hold: a note and a text box on a signed file, ours or someone else's, are
// appended and the signature stays valid.
TEST(SignedFiles, ANoteAndATextBoxKeepTheSignature) {
    const test::Scratch files;
    sign(fixture("latex-makale.pdf"), files("imzali.pdf"));
    // The second round writes over the notlu.pdf and kutulu.pdf of the first, so both commands
    // must accept an output path that exists.
    for (const std::string& input : {files("imzali.pdf"), corpus("signed/lo-signed-valid.pdf")}) {
        SCOPED_TRACE(input);
        const std::string noted = files("notlu.pdf");
        const std::string boxed = files("kutulu.pdf");
        ASSERT_EQ(cli({"note", input, "--page", "1", "--at", "100,100", "--text", "Bir not", "-o", noted}).exit_code,
                  0);
        ASSERT_EQ(
            cli({"text-box", noted, "--page", "1", "--rect", "100,200,300,260", "--text", "Kutu ğüşıöç", "-o", boxed})
                .exit_code,
            0);
        // Compared with the first input and not with the noted file: two updates in a row must
        // both have been appended, leaving the signed bytes at the same offsets.
        EXPECT_TRUE(starts_with(read_file(boxed), read_file(input)));
        const Poppler poppler = pdfsig(boxed);
        EXPECT_EQ(poppler.valid, std::vector<bool>{true}) << poppler.out;
        // The signature covers the file as it was when signed, and the two updates lie behind its
        // byte range, so it is valid without covering the whole.
        EXPECT_FALSE(poppler.whole);
        test::expect_qpdf_clean(boxed);
        const auto r = cli({"signatures", boxed});
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "İmzalı belge: 1 imza, geçerli.");
        EXPECT_NE(r.out.find("imzadan sonra yalnızca not ve form alanı eklenmiş"), std::string::npos) << r.out;
    }
}

// Each of these changes would leave what it removes or moves inside the signed bytes: refused on a
// signed file unless asked for, and then the file is written anew and the signature fails.
TEST(SignedFiles, ChangesThatBreakSignaturesNeedTheirOption) {
    const test::Scratch files;
    const std::string signed_file = files("imzali.pdf");
    // The cases below need the second page: deleting page 2 must leave a page, and the order 2,1
    // must be a real change.
    sign(fixture("lo-rapor.pdf"), signed_file);  // two pages
    const std::map<std::string, std::string> new_password = {{"VELUMO_NEW_PASSWORD", "gizli"}};
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string password;  // what opens the output
    };
    // The loop relies on the order of the arguments: args[0] is the command shown in the trace and
    // args[1] the input that the output is compared with.
    const std::vector<Case> cases = {
        {{"delete-pages", signed_file, "--pages", "2"}, {}, ""},
        {{"reorder", signed_file, "--order", "2,1"}, {}, ""},
        {{"redact", signed_file, "--page", "1", "--rect", "72,72,200,120"}, {}, ""},
        {{"redact-search", signed_file, "--text", "Raporu"}, {}, ""},
        {{"sanitize", signed_file}, {}, ""},
        {{"compress", signed_file}, {}, ""},
        {{"protect", signed_file}, new_password, "gizli"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string out = files("cikti.pdf");
        // The cases share one output name, so the file of the case before must go first, or the
        // check that a refusal writes nothing would find it.
        std::filesystem::remove(out);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", out});
        const auto refused = cli(args, c.env);
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_EQ(refused.err, BREAKS);
        EXPECT_FALSE(std::filesystem::exists(out));
        // The second run differs from the refused one by this option alone, so the refusal can't
        // have had another cause.
        args.push_back("--break-signatures");
        const auto done = cli(args, c.env);
        ASSERT_EQ(done.exit_code, 0) << done.err;
        EXPECT_FALSE(starts_with(read_file(out), read_file(c.args[1])));
        // One false entry is expected, not an empty list: the signature is still in the rewritten
        // file and fails there.
        EXPECT_EQ(pdfsig(out, c.password).valid, std::vector<bool>{false});
    }
    // Removing no password changes nothing that is signed.
    EXPECT_EQ(cli({"unprotect", signed_file, "-o", files("ayni.pdf")}).exit_code, 0);
    EXPECT_EQ(pdfsig(files("ayni.pdf")).valid, std::vector<bool>{true});
}

// velumo-cli's verdict and poppler's agree on every signature, in text and in JSON.
TEST(SignaturesCommand, AgreesWithPdfsigOnEachSignature) {
    const test::Scratch files;
    sign(fixture("lo-rapor.pdf"), files("imzali.pdf"));
    mu::Bytes changed = read_file(files("imzali.pdf"));
    // Flipping one bit leaves the length and the offsets as they were, so the signature is still
    // found and its digest no longer matches.
    changed[40] ^= 1;  // a byte inside the signed range
    std::ofstream(files("degismis.pdf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(changed.data()), std::streamsize(changed.size()));
    struct Case {
        std::string file, summary;
    };
    const Case cases[] = {
        {files("imzali.pdf"), "İmzalı belge: 1 imza, geçerli."},
        {files("degismis.pdf"), "İmza geçersiz: imzadan sonra belge değiştirilmiş."},
        {corpus("signed/lo-signed-valid.pdf"), "İmzalı belge: 1 imza, geçerli."},
        {corpus("signed/acrobat-sign-aes-restricted.pdf"), "İmzalı belge: 1 imza, geçerli."},
        {corpus("signed/two-cades-sigs.pdf"), "İmzalı belge: 2 imza, ikisi de geçersiz."},
        {fixture("lo-rapor.pdf"), "İmza yok."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto text = cli({"signatures", c.file});
        ASSERT_EQ(text.exit_code, 0) << text.err;
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')), c.summary);
        const auto json = cli({"signatures", c.file, "--json"});
        const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        EXPECT_EQ(report["summary"].toString().toStdString(), c.summary);
        std::vector<bool> valid;
        for (const QJsonValue& signature : report["signatures"].toArray())
            valid.push_back(signature["valid"].toBool());
        // Comparing whole vectors checks number and order as well as the verdicts, so a signature
        // that one side misses fails too. For the unsigned fixture both are empty.
        EXPECT_EQ(valid, pdfsig(c.file).valid);
        // The first line is the summary and one line per signature follows, so a file with two
        // signatures must have two newlines here. Without a newline, npos + 1 wraps to 0 and the
        // whole text would be counted.
        const std::string lines = text.out.substr(text.out.find('\n') + 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), long(valid.size()));
    }
}

struct Cms {
    std::string covered, der;  // the signed bytes and the signature, as files
};

// The last signature's byte ranges and CMS, taken out of the file as a verifier takes them.
Cms cms_of(const std::string& file, const test::Scratch& files) {
    const mu::Bytes bytes = read_file(file);
    const std::string text(bytes.begin(), bytes.end());
    // rfind picks the last /ByteRange in the file, and the stream then starts just behind its
    // opening bracket.
    std::istringstream range(text.substr(text.find('[', text.rfind("/ByteRange")) + 1));
    std::size_t a = 0, b = 0, c = 0, d = 0;
    range >> a >> b >> c >> d;
    // The numbers are two pairs of offset and length, and the gap between the ranges holds the
    // signature as hex in angle brackets. With 0, 100, 300 and 50 the gap is 100 to 299; leaving
    // out "<" at 100 and ">" at 299 gives substr(101, 198).
    std::string hex = text.substr(a + b + 1, c - a - b - 2);
    std::string der;
    // Two digits make a byte. Zeros that pad the gap are converted too, which does no harm because
    // DER states its own length.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        der += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    Cms cms{files("kapsanan.bin"), files("imza.der")};
    // What was signed is the two ranges joined, without the gap, since the signature can't cover
    // itself.
    std::ofstream(cms.covered, std::ios::binary) << text.substr(a, b) << text.substr(c, d);
    std::ofstream(cms.der, std::ios::binary) << der;
    return cms;
}

// A new signature is PAdES baseline B-B as OpenSSL itself reads it; the settings can ask for the
// old PKCS#7 form.
TEST(SignCommand, NewSignaturesArePadesUnlessTheSettingsAskForPkcs7) {
    const test::Scratch files;
    const std::string config = files("ayarlar");
    struct Case {
        const char* setting;
        const char* sub_filter;
        bool signing_certificate, signing_time;
    };
    // The null setting stands for the default. The two forms are told apart by their attributes:
    // the default must carry the signing certificate and no signing time, the PKCS#7 form the
    // reverse.
    const Case cases[] = {
        {nullptr, "ETSI.CAdES.detached", true, false},
        {"pkcs7", "adbe.pkcs7.detached", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub_filter);
        std::filesystem::create_directories(config + "/VelumoPro");
        // Opening the stream truncates the file, so each round replaces the settings of the one
        // before. Without a setting it ends up empty and the default applies.
        std::ofstream(config + "/VelumoPro/Velumo Pro.conf")
            << (c.setting ? std::string("[General]\nsignature_format=") + c.setting + "\n" : "");
        const std::string out = files("imzali.pdf");
        sign(fixture("lo-rapor.pdf"), out, {{"XDG_CONFIG_HOME", config}});
        EXPECT_NE(pdfsig(out).out.find(std::string("Signature Type: ") + c.sub_filter), std::string::npos);
        const Cms cms = cms_of(out, files);
        // -noverify skips the certificate chain, which a self-signed certificate can't satisfy;
        // the signature and the digest of the content are still checked. -binary keeps OpenSSL
        // from translating line endings in the content, which would change that digest.
        const auto verified = run_process("openssl", {"cms", "-verify", "-binary", "-inform", "DER", "-in", cms.der,
                                                      "-content", cms.covered, "-noverify", "-out", files("bos")});
        EXPECT_EQ(verified.exit_code, 0) << verified.err;
        const std::string printed =
            run_process("openssl", {"cms", "-cmsout", "-print", "-inform", "DER", "-in", cms.der}).out;
        EXPECT_EQ(printed.find("signingCertificateV2") != std::string::npos, c.signing_certificate);
        EXPECT_EQ(printed.find("signingTime") != std::string::npos, c.signing_time);
    }
}

}  // namespace
}  // namespace velumo
