#pragma once

#include "Shared/Pop/PLVBeanShowBaseController.h"

namespace pelio {

// The coupon card: batches to grab, or coupons already in the account. Each show lays the card out afresh with its
// numbers and actions and drops it in; the card itself never hides on a press.
class PLVBeanCouponsShowController : public PLVBeanShowBaseController {
public:
    using PLVBeanShowBaseController::PLVBeanShowBaseController;

    void showGrabNotice(qint64 numbers, qint64 beans, Action pressGrabOut, Action pressCancelOut, Action pressGotoOut);
    // The count is kept but not shown. The grab action stays as it was; its button is hidden here.
    void showGivenNotice(qint64 numbers, qint64 beans, Action pressGotoOut, Action pressCancelOut);
};

} // namespace pelio
