#pragma once

// Connects the payment module to the ports through which the shell and the user manager reach it, and the store's
// confirmation sheet to the app's window.
namespace pelio {

void connectPayment();

} // namespace pelio
