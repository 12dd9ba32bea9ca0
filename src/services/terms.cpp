/*
 * Reads the terms of use from disk and keeps their acceptance as a version string in the settings,
 * so a changed TERMS_VERSION asks for accept to run again.
 */
#include "terms.h"

#include <QFile>
#include <QSettings>

#include "core/brand.h"
#include "core/paths.h"

namespace velumo::services {

QString terms_text() {
    QFile file(QString::fromStdString(paths::terms_file().string()));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return QString("Kullanım koşulları dosyası bulunamadı. Güncel metin için %1 adresini açın.").arg(brand::TERMS_URL);
}

// Equality, not order: a record of a later version also counts as not accepted.
bool is_accepted(const QSettings& settings) {
    return settings.value("terms_accepted_version").toString() == brand::TERMS_VERSION;
}

void accept(QSettings& settings) { settings.setValue("terms_accepted_version", QString(brand::TERMS_VERSION)); }

QString terms_address_label() {
    QString address = brand::TERMS_URL;
    if (address.startsWith("https://"))
        address.remove(0, 8);
    return address;
}

}  // namespace velumo::services
