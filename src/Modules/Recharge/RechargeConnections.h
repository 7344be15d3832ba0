#pragma once

// Connects the recharge panels to the port through which the purchase flow reaches them.
namespace pelio {

void connectRecharge();

} // namespace pelio
