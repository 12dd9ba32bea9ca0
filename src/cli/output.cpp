/*
 * Turns numbers, geometry and JSON into the text and arrays that commands print.
 */
#include "output.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <iostream>

namespace velumo::cli {

// 595.2756 becomes 59527.56, rounds to 59528 and is printed as 595.28. to_chars ignores the locale
// and drops trailing zeros, so 842.0 comes out as 842.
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

void print_json(const QJsonArray& array) {
    std::cout << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

// Coordinates go in unrounded; format_number is not applied to JSON.
QJsonArray json_of(const Rect& rect) { return {rect.x0, rect.y0, rect.x1, rect.y1}; }
QJsonArray json_of(const Point& point) { return {point.x, point.y}; }
QJsonArray json_of(const Rgb& color) { return {color[0], color[1], color[2]}; }

}  // namespace velumo::cli
