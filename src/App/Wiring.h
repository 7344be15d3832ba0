#pragma once

namespace pelio {

// Connects every port whose two ends exist. Runs once, before the first screen is made.
void connectPorts();

} // namespace pelio
