/*
 * Creates the purchase, batch-size and coupon panels and returns each through its general panel
 * type, so callers need not know the view controllers. Each call makes a new object and keeps no
 * hold on it.
 */
#include "Modules/Purchase/View/PurchasePanelFactory.h"

#include "Modules/Purchase/View/PLVBatchSelectViewController.h"
#include "Modules/Purchase/View/PLVBeanCouponSelectViewController.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"

namespace pelio {

PLVBuyPanel* PurchasePanelFactory::makeBuyPanel() {
    return new PLVBuyViewController;
}

PLVBatchSelectPanel* PurchasePanelFactory::makeBatchSelectPanel() {
    return new PLVBatchSelectViewController;
}

PLVBeanCouponSelectPanel* CouponPanelFactory::makeCouponChooser() {
    return new PLVBeanCouponSelectViewController;
}

} // namespace pelio
