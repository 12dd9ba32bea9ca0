#pragma once
// Printing results on standard output: numbers without the locale, JSON as one document.

#include <QJsonArray>
#include <QJsonObject>

#include <string>

#include "core/geometry.h"

namespace velumo::cli {

// Shortest round-trip form with a decimal point: 595.28, 842, 0.5.
std::string format_number(double value);
void print_json(const QJsonObject& object);
void print_json(const QJsonArray& array);

// Geometry as JSON arrays: [x0, y0, x1, y1], [x, y], [r, g, b].
QJsonArray json_of(const Rect& rect);
QJsonArray json_of(const Point& point);
QJsonArray json_of(const Rgb& color);

}  // namespace velumo::cli
