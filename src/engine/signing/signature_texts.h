#pragma once
// What the window's signature strip and velumo-cli say about a document's signatures, in Turkish.

#include <string>
#include <vector>

#include "signature_check.h"

namespace velumo::engine {

// Said before a change that cannot be appended to a signed file without leaving what it removes
// or moves inside the signed bytes; the window asks to go on, velumo-cli names its option.
inline constexpr const char* BREAKS_SIGNATURES = "Bu değişiklik belgedeki imzaları geçersiz kılacak.";

// One line for them all: "İmzalı belge: 2 imza, ikisi de geçerli.", "İmza geçersiz: imzadan sonra
// belge değiştirilmiş.", "İmza yok." for none.
std::string signatures_summary(const std::vector<SignatureCheck>& checks);
// One line for one: who signed and when, whether the signature holds, what changed after it and
// where its certificate leads: "Test İmza, 19.12.2026 19:28: imza geçerli; imzadan sonra
// değişiklik yok; sertifika kendinden imzalı." The time is the local time.
std::string signature_line(const SignatureCheck& check);

}  // namespace velumo::engine
