#pragma once
// Names in certificates, as the signer shows them and the verifier reports them.

#include <openssl/x509.h>

#include <string>

#include "pkcs12_signer.h"

namespace velumo::engine {

// The certificate's subject, UTF-8; a part it lacks is empty.
SubjectName subject_of(X509* cert);
// The name a person knows the subject by: the common name, else the organisation, else the
// e-mail address; "?" when the subject has none of them.
std::string display_name(const SubjectName& subject);

}  // namespace velumo::engine
