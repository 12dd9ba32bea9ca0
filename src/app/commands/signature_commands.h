#pragma once
// Signing a copy of the document with a certificate from a PKCS#12 file (visible signatures are
// placed in the mode "sign", by the mode commands).

#include <memory>
#include <optional>

#include "commands/command.h"
#include "core/geometry.h"
#include "core/secret_text.h"

namespace velumo::app {

class SignatureCommands : public Command {
public:
    using Command::Command;

    // Asks for the certificate and its password, then waits in the mode "sign" for the user to
    // show on a page where the signature goes (place_certificate); the open document stays as it is.
    void sign_certificate();
    // With a certificate waiting: asks for the copy's name and signs the copy with the signature
    // in `box` (page space) on `page`, or without a box in the page's free area at the bottom;
    // then back to the mode "select". False when no certificate waits.
    bool place_certificate(int page, const std::optional<Rect>& box);
    // Leaving the mode "sign" drops a waiting certificate.
    void cancel_waiting();

private:
    struct WaitingCertificate {
        QString certificate;
        std::shared_ptr<const SecretText> password;
    };
    std::optional<WaitingCertificate> waiting_;
};

}  // namespace velumo::app
