/*
 * Condenses the engine's signature checks into one tone, one summary and one line for each
 * signature. The document overload first asks whether there are signatures at all; only then does
 * it fetch the file's bytes and hand them to the bytes overload, which does the checking. Both
 * turn a standard exception into the same warning report, so such a failure does not reach the
 * caller.
 */
#include "signature_reports.h"

#include <algorithm>
#include <iostream>

#include "core/error_text.h"
#include "engine/saving/incremental_update.h"
#include "engine/signing/signature_fields.h"
#include "engine/signing/signature_texts.h"

namespace velumo::app {

namespace {

// The tests run from worst to best, and the first that matches decides. One invalid signature
// among several valid ones therefore gives invalid, while two valid ones of which one has an
// untrusted certificate give warning.
SignatureReport::Tone tone_of(const std::vector<engine::SignatureCheck>& checks) {
    if (checks.empty())
        return SignatureReport::Tone::none;
    if (std::any_of(checks.begin(), checks.end(), [](const auto& c) { return !c.valid(); }))
        return SignatureReport::Tone::invalid;
    const bool doubtful = std::any_of(checks.begin(), checks.end(), [](const auto& c) {
        // A signature can be valid and still doubtful: its later changes are of the kind `other`,
        // or its certificate's trust is anything but trusted.
        return c.later == engine::LaterChanges::other || c.trust != engine::CertificateTrust::trusted;
    });
    return doubtful ? SignatureReport::Tone::warning : SignatureReport::Tone::valid;
}

// Opening goes on without the check; what stopped it goes to standard error.
SignatureReport unchecked(const std::exception& e) {
    std::cerr << "İmzalar denetlenemedi: " << e.what() << std::endl;
    return {SignatureReport::Tone::warning, "İmzalar denetlenemedi.", {}};
}

}  // namespace

SignatureReport report_signatures(const mu::Bytes& file, const std::string& password) {
    try {
        const auto checks = engine::check_signatures(file, password);
        SignatureReport report{tone_of(checks), QString::fromStdString(engine::signatures_summary(checks)), {}};
        for (const auto& check : checks)
            report.lines << QString::fromStdString(engine::signature_line(check));
        return report;
    } catch (const std::exception& e) {
        return unchecked(e);
    }
}

SignatureReport report_signatures(const mu::Document& doc, const std::string& password) {
    try {
        if (!engine::has_signatures(doc))
            return {};
        return report_signatures(engine::file_bytes(doc), password);
    } catch (const std::exception& e) {
        // Reached when has_signatures or file_bytes throws; the inner call has already turned a
        // standard exception from the check itself into a report.
        return unchecked(e);
    }
}

}  // namespace velumo::app
