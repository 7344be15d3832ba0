#pragma once

// Connects the daily game to the port through which the shell opens it and checks its picture bundles.
namespace pelio {

void connectSignIn();

} // namespace pelio
