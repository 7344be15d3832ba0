#pragma once

#include "Modules/Purchase/PurchasePanels.h"

namespace pelio {

// Makes the purchase panel and the batch-size chooser for the coordinator.
class PurchasePanelFactory : public PurchasePanelMaker {
public:
    PLVBuyPanel* makeBuyPanel() override;
    PLVBatchSelectPanel* makeBatchSelectPanel() override;
};

} // namespace pelio
