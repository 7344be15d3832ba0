#pragma once

#include "Platform/System/Notification.h"

namespace pelio {

// A wired network counts as Wi-Fi.
enum class NetworkKind { None, WiFi, Mobile2G, Mobile3G, Mobile4G };

namespace Reachability {

inline constexpr Notification<NetworkKind> kChanged{"Reachability.Changed"};

// Starts following the system's network. Where the system cannot tell, the network counts as Wi-Fi.
void startMonitoring();
// Safe on any thread.
NetworkKind current();
// Overrides the system's word from now on. While it is None, transfers fail as they would without a network.
void simulate(NetworkKind kind);

} // namespace Reachability
} // namespace pelio
