#pragma once
// Password protection: the permission value of the encryption dictionary, and the passwords as
// AES-256 (revision 6) hashes them. That revision takes a password as UTF-8 after SASLprep
// (RFC 4013: non-ASCII spaces become spaces, invisible characters go, NFKC); MuPDF 1.25 hashes
// the bytes as given, on writing and on opening, so the preparation happens here on both sides.

#include <optional>
#include <string>
#include <string_view>

#include "mupdf/document.h"

namespace velumo::engine {

// The user access permission bits (bit positions from 1): always extract for accessibility (10);
// print: print (3) and print in high quality (12); copy: copy text and graphics (5); edit: modify
// contents (4), annotations (6), fill forms (9) and assemble (11). None gives 512, print and copy
// 2580, all 3900. MuPDF adds the bits the standard reserves as 1 when it writes /P, so a file
// shows these as a negative /P (2580 as -1324, 512 as -3392, 3900 as -4).
int build_permissions(bool allow_print, bool allow_copy, bool allow_edit);

// The password after SASLprep, in UTF-8; nothing when the profile refuses it (a control or
// private-use character, mixed directions).
std::optional<std::string> sasl_prepared(std::string_view utf8);

// The options with their AES-256 passwords prepared; a password the profile refuses stays as typed,
// which is also what readers that do no preparation use.
mu::WriteOptions with_prepared_passwords(mu::WriteOptions options);

// Authenticates a typed password: prepared first, as conforming writers hash it, then as typed,
// for writers that hash the bytes as they come. True when either opens the document.
bool unlock(mu::Document& doc, const std::string& typed);

// What the owner of an encrypted document allows those who open it with the user password, as
// conforming readers honour it. A document without encryption, or opened with its owner password,
// allows everything.
struct DocumentRights {
    bool owner = true;   // its password and permissions may be changed or removed
    bool change = true;  // its content, annotations and pages may be changed (all three allowed)
    bool fill = true;    // its form fields may be filled
    bool print = true;
    bool copy = true;  // its text may be copied out
    bool restricted() const { return !change || !fill; }
    friend bool operator==(const DocumentRights&, const DocumentRights&) = default;
};

// The rights a typed password gives to a document of this encryption (tried prepared, then as
// typed); nothing when it opens it neither as user nor as owner. Throws mu::Error.
std::optional<DocumentRights> rights_with(const mu::KeptEncryption& encryption, const std::string& typed);

}  // namespace velumo::engine
