#pragma once
// How certificate signatures are made, as the settings say.

class QSettings;

namespace velumo::services {

// True when the settings key `signature_format` is "pkcs7": signatures are then made in the old
// adbe.pkcs7.detached form that old verifiers expect. Otherwise (the default) they are PAdES.
bool signs_in_pkcs7(const QSettings& settings);

}  // namespace velumo::services
