#pragma once

#include <functional>

class QObject;

namespace pelio {

// Asks whether a download may use the mobile network.
void askToDownloadOverMobileData(const QObject* owner, std::function<void()> accepted);

} // namespace pelio
