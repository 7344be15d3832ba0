#pragma once

#include <QPointF>
#include <QTransform>

namespace pelio {

// How a view is bent around its anchor point: scaled, then turned, then moved. It is kept in parts, not as a matrix,
// so that each part can be animated alone. Angles are radians.
//
//     cover->setTransform({.rotationY = -M_PI_2, .perspective = -1.0 / 800});
struct Transform {
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;  // in the screen's plane, clockwise
    double rotationX = 0; // around the horizontal axis
    double rotationY = 0; // around the vertical axis; a negative angle swings the right edge towards the viewer
    QPointF translation{};
    double perspective = 0; // -1 / the viewer's distance; 0 is flat

    static Transform scaled(double scale) { return {.scaleX = scale, .scaleY = scale}; }
    static Transform scaled(double x, double y) { return {.scaleX = x, .scaleY = y}; }
    static Transform rotated(double radians) { return {.rotation = radians}; }
    static Transform translated(double x, double y) { return {.translation = {x, y}}; }

    bool operator==(const Transform&) const = default;
    bool isIdentity() const;
    QTransform around(QPointF pivot) const;
};

} // namespace pelio
