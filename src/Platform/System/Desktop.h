#pragma once

#include <QString>

namespace pelio {

// Whether a program on the user's desktop bus offers `service`. False without a bus, which is never started for this.
bool desktopOffers(const QString& service);

} // namespace pelio
