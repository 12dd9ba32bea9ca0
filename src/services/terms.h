#pragma once
// The terms of use: their text, shipped beside the program, and the record of their acceptance.

#include <QString>

class QSettings;

namespace velumo::services {

// KOSULLAR.txt as UTF-8, read afresh; a pointer to the web page when the file is missing.
QString terms_text();
// Whether `terms_accepted_version` holds the current terms version.
bool is_accepted(const QSettings& settings);
void accept(QSettings& settings);

// The terms page's address as shown to people: without "https://".
QString terms_address_label();

}  // namespace velumo::services
