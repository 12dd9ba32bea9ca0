/*
 * Matches a text setting regardless of case and outer spaces; unset gives false.
 */
#include "signature_settings.h"

#include <QSettings>

namespace velumo::services {

bool signs_in_pkcs7(const QSettings& settings) {
    return settings.value("signature_format").toString().trimmed().toLower() == "pkcs7";
}

}  // namespace velumo::services
