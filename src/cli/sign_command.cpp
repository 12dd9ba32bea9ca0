// velumo-cli sign FILE --cert P12 [--page N] -o OUT: a copy of FILE signed with the key and
// certificate of a PKCS#12 file, in a signature field on page N (default 1), its box in the
// page's lowest free area.
//
// The certificate's password comes from VELUMO_CERT_PASSWORD or, with --password-stdin, from the
// first line of standard input; a protected FILE's own password then comes from VELUMO_PASSWORD.
// An unprotected FILE is signed as it is, so its bytes are the start of OUT; a protected one (or
// one that had to be repaired) is signed as an unencrypted copy, as the editor signs. The
// signature is PAdES unless the settings ask for the old PKCS#7 form (signature_format).

#include <QSettings>

#include <cstdlib>
#include <iostream>

#include "command.h"
#include "core/atomic_write.h"
#include "core/brand.h"
#include "core/errors.h"
#include "core/file_bytes.h"
#include "core/secret_text.h"
#include "engine/signing/certificate_signing.h"
#include "input.h"
#include "services/signature_settings.h"
#include "session/saving.h"

namespace velumo::cli {

namespace {

void read_certificate_password(const Args& args, std::string& password) {
    if (args.has("password-stdin")) {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        return;
    }
    if (const char* env = std::getenv("VELUMO_CERT_PASSWORD")) {
        password = env;
        return;
    }
    throw Failure("Sertifikanın parolasını VELUMO_CERT_PASSWORD ortam değişkeniyle ya da --password-stdin ile verin.");
}

int run(const Args& args) {
    const std::string target = args.require("o");
    const mu::Bytes pfx = read_file(args.require("cert"));
    SecretText password;
    read_certificate_password(args, password.text());

    Session session;
    open_input(args, session, DocumentPassword::environment);
    require_change(session);
    const int page = args.value("page") ? args.page_index(session.doc().page_count()) : 0;
    mu::Bytes input;
    if (engine::signable_as_is(session.doc())) {
        input = read_file(args.positional(0));
    } else {
        if (session.saves_encrypted())
            std::cerr << "İmzalı kopyaya parola taşınmaz.\n";
        input = engine::serialise(signing_copy_job(session));
    }
    const QSettings settings(QString::fromUtf8(brand::ORG_NAME), QString::fromUtf8(brand::APP_NAME));
    const auto format =
        services::signs_in_pkcs7(settings) ? engine::SignatureFormat::pkcs7 : engine::SignatureFormat::pades;
    write_file_atomically(target, engine::sign_pdf_bytes(input, pfx, password.text(), page, std::nullopt, format));
    return 0;
}

}  // namespace

Command sign_command() {
    return {"sign", "sign FILE --cert P12 [--page N] -o OUT", 1, {{"cert", "page", "o"}, {}}, run};
}

}  // namespace velumo::cli
