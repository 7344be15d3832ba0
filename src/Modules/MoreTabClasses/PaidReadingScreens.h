#pragma once

// Connects the pages of paid reading that the mine tab and the settings lead to: the bought books, the billing
// records and the auto-buy settings. The membership's pages come through their own port.
namespace pelio {

void connectPaidReadingPages();

} // namespace pelio
