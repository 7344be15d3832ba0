#pragma once

#include "Modules/Purchase/PurchasePanels.h"

namespace pelio {

// Makes the purchase panel and the batch-size chooser for the coordinator.
class PurchasePanelFactory : public PurchasePanelMaker {
public:
    PLVBuyPanel* makeBuyPanel() override;
    PLVBatchSelectPanel* makeBatchSelectPanel() override;
};

// Makes the coupon chooser for the coordinator.
class CouponPanelFactory : public PurchaseCouponPanels {
public:
    PLVBeanCouponSelectPanel* makeCouponChooser() override;
};

} // namespace pelio
