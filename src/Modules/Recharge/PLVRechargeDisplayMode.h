#pragma once

#include "Shared/Theme/PLVBaseDisplayMode.h"

// The day and night colours of the recharge screens.
namespace pelio {

// The product grid, its tiles and the channel row.
struct PLVRechargeDisplayMode : PLVBaseDisplayMode {
    PLVRechargeDisplayMode();
};

// The recharge method pages and the small print under the offers.
struct PLVRechargeMethodDisplayMode : PLVBaseDisplayMode {
    PLVRechargeMethodDisplayMode();
};

} // namespace pelio
