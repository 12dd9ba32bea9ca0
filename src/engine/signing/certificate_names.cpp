/*
 * Reads the subject fields of a certificate and picks the one to show. subject_of fetches each
 * part through one helper, which answers with an empty string for an entry that is absent or
 * cannot be converted, and display_name relies on those empty strings to fall through to the next
 * part.
 */
#include "certificate_names.h"

#include <openssl/err.h>

namespace velumo::engine {

namespace {

std::string subject_entry(X509_NAME* name, int nid) {
    // The search starts before the first entry, so of several entries of one kind the first is
    // taken.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        // The failed conversion would otherwise stay in the thread's error queue for a later
        // caller to find.
        ERR_clear_error();
        return {};
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

}  // namespace

SubjectName subject_of(X509* cert) {
    X509_NAME* name = X509_get_subject_name(cert);
    return {subject_entry(name, NID_commonName), subject_entry(name, NID_organizationName),
            subject_entry(name, NID_organizationalUnitName), subject_entry(name, NID_pkcs9_emailAddress),
            subject_entry(name, NID_countryName)};
}

std::string display_name(const SubjectName& subject) {
    for (const std::string* part : {&subject.common_name, &subject.organization, &subject.email})
        if (!part->empty())
            return *part;
    return "?";
}

}  // namespace velumo::engine
