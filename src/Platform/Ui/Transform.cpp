/*
 * Builds one matrix from the separate parts of a transform.
 */
#include "Platform/Ui/Transform.h"

#include <QMatrix4x4>
#include <QtMath>

namespace pelio {

bool Transform::isIdentity() const {
    // Perspective is taken over into the comparison, so it alone makes no difference: without a
    // turn in depth it has no effect.
    return *this == Transform{.perspective = perspective};
}

QTransform Transform::around(QPointF pivot) const {
    if (isIdentity())
        return {};

    QTransform turn;
    if (rotationX != 0 || rotationY != 0) {
        QMatrix4x4 space;
        space(3, 2) = static_cast<float>(perspective);
        space.rotate(static_cast<float>(qRadiansToDegrees(rotationX)), 1, 0, 0);
        space.rotate(static_cast<float>(qRadiansToDegrees(rotationY)), 0, 1, 0);
        // Flattened here, so that no renderer ever sees a depth.
        turn = space.toTransform();
    }

    const QPointF destination = pivot + translation;
    // Qt applies the leftmost matrix first. The pivot goes to the origin, so it ends up exactly at
    // pivot + translation.
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform::fromScale(scaleX, scaleY) *
           QTransform().rotateRadians(rotation) * turn * QTransform::fromTranslate(destination.x(), destination.y());
}

} // namespace pelio
