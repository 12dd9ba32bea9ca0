// velumo-cli signatures FILE [--json]: the signatures of FILE as the editor checks them when it
// opens the file: a summary line, then one line per signature (signer and time, whether the
// signed bytes are unchanged, what changed after signing, where the certificate leads).

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <iostream>

#include "command.h"
#include "core/file_bytes.h"
#include "engine/signing/signature_texts.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

// The switch has no default, so a compiler can warn when a new enumerator is not handled.
// Unreadable, and any value outside the enumeration, reaches the last return.
const char* bytes_name(engine::SignedBytes bytes) {
    switch (bytes) {
    case engine::SignedBytes::unchanged:
        return "unchanged";
    case engine::SignedBytes::changed:
        return "changed";
    case engine::SignedBytes::unreadable:
        break;
    }
    return "unreadable";
}

// Same pattern as bytes_name: whatever is not matched is reported as "other", so an unknown value
// is never shown as no change.
const char* later_name(engine::LaterChanges later) {
    switch (later) {
    case engine::LaterChanges::none:
        return "none";
    case engine::LaterChanges::annotations:
        return "annotations";
    case engine::LaterChanges::other:
        break;
    }
    return "other";
}

// The fallback is "invalid", so a value without a case is never reported as trusted.
const char* trust_name(engine::CertificateTrust trust) {
    switch (trust) {
    case engine::CertificateTrust::trusted:
        return "trusted";
    case engine::CertificateTrust::self_signed:
        return "self_signed";
    case engine::CertificateTrust::unknown_issuer:
        return "unknown_issuer";
    case engine::CertificateTrust::expired:
        return "expired";
    case engine::CertificateTrust::invalid:
        break;
    }
    return "invalid";
}

// A signature without a signing time gets a JSON null, so the key is still there. A stored time is
// seconds since the epoch written in UTC: 0 becomes 1970-01-01T00:00:00Z.
QJsonObject as_json(const engine::SignatureCheck& check) {
    const QJsonValue time =
        check.signing_time
            ? QJsonValue(QDateTime::fromSecsSinceEpoch(*check.signing_time, Qt::UTC).toString(Qt::ISODate))
            : QJsonValue();
    // The overall verdict comes from check.valid(), while the next three names give the separate
    // findings. The text is the same line the plain output prints.
    return QJsonObject{{"field", QString::fromStdString(check.field)},
                       {"signer", QString::fromStdString(check.signer)},
                       {"signing_time", time},
                       {"sub_filter", QString::fromStdString(check.sub_filter)},
                       {"valid", check.valid()},
                       {"signed_bytes", bytes_name(check.bytes)},
                       {"after_signing", later_name(check.later)},
                       {"certificate", trust_name(check.trust)},
                       {"text", QString::fromStdString(engine::signature_line(check))}};
}

// Both output forms return 0 whatever the checks found, so a script has to read the output to
// learn whether a signature is valid.
int run(const Args& args) {
    const std::string& path = args.positional(0);
    const OpenedFile opened = open_document(args, path);
    // Signatures cover exact byte ranges, so the check takes the file's bytes as stored on disk,
    // not a document saved again. Opening comes first because it yields the password passed on
    // here.
    const auto checks = engine::check_signatures(read_file(path), opened.password);
    if (args.has("json")) {
        QJsonArray signatures;
        for (const auto& check : checks)
            signatures.append(as_json(check));
        // With no signatures the array is empty and the summary is still printed.
        print_json(QJsonObject{{"summary", QString::fromStdString(engine::signatures_summary(checks))},
                               {"signatures", signatures}});
        return 0;
    }
    std::cout << engine::signatures_summary(checks) << "\n";
    for (const auto& check : checks)
        std::cout << engine::signature_line(check) << "\n";
    return 0;
}

}  // namespace

// FILE is the one positional argument; json sits in the second list because it is a flag without a
// value.
Command signatures_command() { return {"signatures", "signatures FILE [--json]", 1, {{}, {"json"}}, run}; }

}  // namespace velumo::cli
