#pragma once
// What the canvas reports for a press, click, drag or ink stroke.

#include <QList>
#include <QPointF>
#include <QString>

namespace velumo::viewer {

// Points are page coordinates (PDF points, origin at the page's top left, y down).
struct GestureRecord {
    QString kind;           // "down", "click", "drag" or "ink"
    int page = 0;           // the page under the press position
    QPointF p1;             // the press point
    QPointF p2;             // the release point; p1 for "down" and "click" and when released off the page
    QList<QPointF> points;  // "ink" only: the trail's points on the press page, in drawing order
};

}  // namespace velumo::viewer
