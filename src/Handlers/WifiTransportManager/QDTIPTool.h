#pragma once

#include <QHostAddress>

namespace pelio::QDTIPTool {

// This machine's IPv4 address in the local network, on a wireless interface if there is one; null when there is none.
// The setting "wifiImportInterface" can name the interface or the address.
QHostAddress IPAddress();

} // namespace pelio::QDTIPTool
