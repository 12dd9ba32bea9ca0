/*
 * Turns signature checks into Turkish sentences: signatures_summary gives one for the whole
 * document, signature_line one for a single signature. Both take validity from
 * SignatureCheck::valid() and the reason for a failure from fault(), so their wording agrees.
 */
#include "signature_texts.h"

#include <QDateTime>

#include <algorithm>

namespace velumo::engine {

namespace {

// Why a signature that is not valid is not.
std::string fault(const SignatureCheck& check) {
    return check.bytes == SignedBytes::changed ? "imzadan sonra belge değiştirilmiş" : "imza okunamadı";
}

std::string verdict(const SignatureCheck& check) {
    return check.valid() ? "imza geçerli" : "imza geçersiz: " + fault(check);
}

std::string later(LaterChanges changes) {
    switch (changes) {
    case LaterChanges::none:
        return "imzadan sonra değişiklik yok";
    case LaterChanges::annotations:
        return "imzadan sonra yalnızca not ve form alanı eklenmiş";
    // Leaves the switch for the last return, which also covers a value outside the enumeration, so
    // the function returns a text in every case.
    case LaterChanges::other:
        break;
    }
    return "imzadan sonra sayfalar da değiştirilmiş";
}

std::string trust(CertificateTrust trust) {
    switch (trust) {
    case CertificateTrust::trusted:
        return "sertifika güvenilir bir köke bağlı";
    case CertificateTrust::self_signed:
        return "sertifika kendinden imzalı";
    case CertificateTrust::unknown_issuer:
        return "sertifikayı veren güvenilir bir kök değil";
    case CertificateTrust::expired:
        return "sertifikanın süresi dolmuş";
    case CertificateTrust::invalid:
        break;
    }
    return "sertifika doğrulanamadı";
}

}  // namespace

std::string signatures_summary(const std::vector<SignatureCheck>& checks) {
    const auto count = checks.size();
    const auto invalid =
        std::size_t(std::count_if(checks.begin(), checks.end(), [](const auto& c) { return !c.valid(); }));
    const std::string lead = "İmzalı belge: " + std::to_string(count) + " imza, ";
    if (count == 0)
        return "İmza yok.";
    // A single signature can name its reason, which the counts for several do not. Three checks
    // with one invalid reach the last return: "İmzalı belge: 3 imza, 1 tanesi geçersiz."
    if (count == 1)
        return invalid ? "İmza geçersiz: " + fault(checks.front()) + "." : lead + "geçerli.";
    if (invalid == 0)
        return lead + (count == 2 ? "ikisi de geçerli." : "hepsi geçerli.");
    if (invalid == count)
        return lead + (count == 2 ? "ikisi de geçersiz." : "hepsi geçersiz.");
    return lead + std::to_string(invalid) + " tanesi geçersiz.";
}

std::string signature_line(const SignatureCheck& check) {
    std::string line = check.signer.empty() ? "Bilinmeyen imzacı" : check.signer;
    // Local time, to the minute and without the UTC offset that signing_time_text shows.
    if (check.signing_time)
        line += ", " + QDateTime::fromSecsSinceEpoch(*check.signing_time).toString("dd.MM.yyyy HH:mm").toStdString();
    line += ": " + verdict(check);
    // What changed after signing tells only while the signed bytes are the ones signed.
    if (check.valid())
        line += "; " + later(check.later);
    // An unreadable signature ends after its verdict. A changed one still tells of its
    // certificate, though not of later changes.
    if (check.bytes != SignedBytes::unreadable)
        line += "; " + trust(check.trust);
    return line + ".";
}

}  // namespace velumo::engine
