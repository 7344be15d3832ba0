/*
 * Converts a touch's screen positions into a view's coordinates on request, or gives them back
 * unchanged for a null view; the pressed state is asked of the InputRouter.
 */
#include "Platform/Ui/Touch.h"

#include "Platform/Ui/Internal/InputRouter.h"
#include "Platform/Ui/View.h"

#include <QLineF>

namespace pelio {

QPointF Touch::locationIn(const View* other) const {
    return other ? other->convertFrom(position, nullptr) : position;
}

QPointF Touch::previousLocationIn(const View* other) const {
    return other ? other->convertFrom(previousPosition, nullptr) : previousPosition;
}

double Touch::distanceMoved() const {
    return QLineF(startPosition, position).length();
}

bool isTouchDown() {
    return InputRouter::sharedInstance().isTouchDown();
}

} // namespace pelio
