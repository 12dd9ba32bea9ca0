#include "output.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <iostream>

namespace velumo::cli {

std::string format_number(double value) {
    // Page sizes come from floats; two decimals are what a reader of points needs.
    double rounded = std::round(value * 100) / 100;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

void print_json(const QJsonObject& object) {
    std::cout << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace velumo::cli
