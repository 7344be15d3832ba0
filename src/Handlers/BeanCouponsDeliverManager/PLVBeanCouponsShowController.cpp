/*
 * Stores the numbers and actions, then lays the card out, then starts the drop-in, so that the
 * layout finds the new values in place.
 */
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsShowController.h"

namespace pelio {

void PLVBeanCouponsShowController::showGrabNotice(qint64 numbers, qint64 beans, Action pressGrabOut,
                                                  Action pressCancelOut, Action pressGotoOut) {
    beanNumbers = numbers;
    beanSum = beans;
    pressGrapPtr = std::move(pressGrabOut);
    pressCancelPtr = std::move(pressCancelOut);
    pressGotoPtr = std::move(pressGotoOut);
    refreshUIAll();
    animateDropDownShowNotice();
}

// Here the goto action comes before the cancel action, the reverse of showGrabNotice(); both have
// the same type, so a swap would compile unnoticed.
void PLVBeanCouponsShowController::showGivenNotice(qint64 numbers, qint64 beans, Action pressGotoOut,
                                                   Action pressCancelOut) {
    beanNumbers = numbers;
    beanSum = beans;
    pressGotoPtr = std::move(pressGotoOut);
    pressCancelPtr = std::move(pressCancelOut);
    refreshUIGivenAll();
    animateDropDownShowNotice();
}

} // namespace pelio
