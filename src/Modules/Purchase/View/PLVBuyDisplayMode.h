#pragma once

#include "Shared/Theme/PLVBaseDisplayMode.h"

#include <memory>

namespace pelio {

// The colours and pictures of the purchase panels, their rows and their bottom bar, by day and by night. A panel makes
// one, shares it with everything it builds and switches its mode; the rows recolour themselves from it.
struct PLVBuyDisplayMode : PLVBaseDisplayMode {
    PLVBuyDisplayMode();
};

// The batch-size chooser's colours, shared with its rows.
struct PLVBatchSelectDisplayMode : PLVBaseDisplayMode {
    PLVBatchSelectDisplayMode();
};

// The coupon chooser's colours and pictures, shared with its rows.
struct PLVCouponSelectDisplayMode : PLVBaseDisplayMode {
    PLVCouponSelectDisplayMode();
};

using DisplayModePtr = std::shared_ptr<PLVBaseDisplayMode>;

} // namespace pelio
