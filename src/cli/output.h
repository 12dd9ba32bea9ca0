#pragma once
// Printing results on standard output: numbers without the locale, JSON as one document.

#include <QJsonObject>

#include <string>

namespace velumo::cli {

// Shortest round-trip form with a decimal point: 595.28, 842, 0.5.
std::string format_number(double value);
void print_json(const QJsonObject& object);

}  // namespace velumo::cli
