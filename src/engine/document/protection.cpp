/*
 * Prepares passwords for encryption and translates between permission bits and the rights the
 * program works with. Writing, unlocking and reading rights all go through prepared_or_typed, so a
 * password is turned into the same bytes when a file is made and when it is opened. The two
 * opening paths try the typed bytes as a second choice.
 */
#include "protection.h"

#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <memory>

namespace velumo::engine {

namespace {

// Bit position n has the value 2 to the power n - 1: position 3 is 4 and position 12 is 2048.
constexpr int PRINT = 4, MODIFY = 8, COPY = 16, ANNOTATE = 32, FILL_FORMS = 256, ACCESSIBILITY = 512, ASSEMBLE = 1024,
              PRINT_HIGH = 2048;

struct ProfileCloser {
    void operator()(UStringPrepProfile* profile) const { usprep_close(profile); }
};

// Two passes: the first has no buffer and only measures, so an overflow status is its normal
// result. Malformed UTF-8 fails there and gives nothing.
std::optional<std::u16string> utf16_of(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    // ICU functions return at once when the status already holds an error, so the overflow from
    // measuring must be cleared.
    status = U_ZERO_ERROR;
    u_strFromUTF8(text.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    // The buffer has no room for a terminating zero; ICU reports that as a warning, which still
    // counts as success.
    return U_SUCCESS(status) ? std::optional(text) : std::nullopt;
}

std::optional<std::string> utf8_of(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) ? std::optional(utf8) : std::nullopt;
}

std::string prepared_or_typed(const std::string& typed) { return sasl_prepared(typed).value_or(typed); }

}  // namespace

// Edit alone gives 512 + 8 + 32 + 256 + 1024 = 1832; copy alone gives 512 + 16 = 528.
int build_permissions(bool allow_print, bool allow_copy, bool allow_edit) {
    int bits = ACCESSIBILITY;
    if (allow_print)
        bits |= PRINT | PRINT_HIGH;
    if (allow_copy)
        bits |= COPY;
    if (allow_edit)
        bits |= MODIFY | ANNOTATE | FILL_FORMS | ASSEMBLE;
    return bits;
}

std::optional<std::string> sasl_prepared(std::string_view utf8) {
    const std::optional<std::u16string> input = utf16_of(utf8);
    if (!input)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UStringPrepProfile, ProfileCloser> profile(usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    const UChar* source = input->data();
    const auto source_length = static_cast<int32_t>(input->size());
    // Measures first, as the conversions above do. Unassigned code points are let through, so a
    // character newer than the profile's tables does not make it refuse the password.
    const int32_t length =
        usprep_prepare(profile.get(), source, source_length, nullptr, 0, USPREP_ALLOW_UNASSIGNED, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string output(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    usprep_prepare(profile.get(), source, source_length, output.data(), length, USPREP_ALLOW_UNASSIGNED, nullptr,
                   &status);
    return U_SUCCESS(status) ? utf8_of(output) : std::nullopt;
}

mu::WriteOptions with_prepared_passwords(mu::WriteOptions options) {
    if (options.aes256) {
        options.aes256->user_password = prepared_or_typed(options.aes256->user_password);
        options.aes256->owner_password = prepared_or_typed(options.aes256->owner_password);
    }
    return options;
}

bool unlock(mu::Document& doc, const std::string& typed) {
    const std::string prepared = prepared_or_typed(typed);
    // The second attempt is made only when preparation changed the text; otherwise it would repeat
    // the first.
    return doc.authenticate(prepared) || (prepared != typed && doc.authenticate(typed));
}

std::optional<DocumentRights> rights_with(const mu::KeptEncryption& encryption, const std::string& typed) {
    mu::Access access = mu::access_with(encryption, prepared_or_typed(typed));
    if (!access.user && !access.owner && prepared_or_typed(typed) != typed)
        access = mu::access_with(encryption, typed);
    // Owner access is looked at first, so the permission bits do not limit a password that opens
    // the document as owner.
    if (access.owner)
        return DocumentRights{};
    if (!access.user)
        return std::nullopt;
    const int p = access.permissions;
    const bool modify = p & MODIFY;
    const bool annotate = p & ANNOTATE;
    // Revision 2 has no bits of its own for filling forms and assembling: annotating and modifying
    // allow them.
    const bool fill = access.revision >= 3 && (p & FILL_FORMS) != 0;
    const bool assemble = access.revision >= 3 ? (p & ASSEMBLE) != 0 : modify;
    DocumentRights rights;
    rights.owner = false;
    // The editor's changes are of every kind (contents, annotations, pages), as its one undo
    // history holds them.
    rights.change = modify && annotate && assemble;
    // Annotating includes filling, at every revision. With only FILL_FORMS set at revision 3, fill
    // is true and change is false, so restricted() holds.
    rights.fill = fill || annotate;
    rights.print = p & PRINT;
    rights.copy = p & COPY;
    return rights;
}

}  // namespace velumo::engine
