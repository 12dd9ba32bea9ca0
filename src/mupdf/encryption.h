#pragma once
// The encryption a document was opened with, kept so that it can be written again unchanged: the
// same passwords, permissions and method (MuPDF's "keep" encryption), also into a copy of the
// document opened from unencrypted bytes. It holds no MuPDF object, so it may cross threads.

#include <optional>
#include <string>

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

struct KeptEncryption {
    std::string dictionary;  // the /Encrypt dictionary, PDF syntax
    std::string id;          // the trailer's /ID array, PDF syntax; empty when there is none
    std::string password;    // what opened the document: its user or owner password, or empty
    friend bool operator==(const KeptEncryption&, const KeptEncryption&) = default;
};

// The encryption of `doc` as opened with `password`; nothing for an unencrypted document. Read it
// before the document is first written unencrypted: MuPDF takes /Encrypt off the trailer then.
// Throws mu::Error.
std::optional<KeptEncryption> encryption_of(pdf_document* doc, const std::string& password);

// What a password opens of a kept encryption: as user, as owner, and the permission bits (/P)
// the encryption grants its users.
struct Access {
    bool user = false;
    bool owner = false;
    int permissions = 0;
    int revision = 0;  // of the security handler: 2 gives the bits above 6 no meaning
};
// Throws mu::Error when the kept encryption cannot be read.
Access access_with(const KeptEncryption& kept, const std::string& password);

// Makes `doc` use `kept` for its next write with MuPDF's "keep" encryption. Everything the document
// holds is read into memory first, as it is stored unencrypted and must not be decrypted on a
// later read, so use it on a copy that is written and dropped. Throws mu::Error, also when the
// password does not open the encryption.
void install_encryption(pdf_document* doc, const KeptEncryption& kept);

}  // namespace velumo::mu
