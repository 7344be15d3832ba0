#pragma once

#include "Shared/Navigator.h"

namespace pelio {

// Finds the recharge page that suits the user and the server's channels, with a login on the way where one is needed.
void routeToRecharge(RechargeKind kind, bool jump);

} // namespace pelio
