#include "CommonLibs/Network/PLVNetworkConfig.h"

namespace pelio {

PLVNetworkConfig& PLVNetworkConfig::sharedInstance() {
    static auto* const instance = new PLVNetworkConfig;
    return *instance;
}

void PLVNetworkConfig::addUrlFilter(const PLVUrlFilter& filter) {
    if (!m_filters.contains(&filter))
        m_filters.append(&filter);
}

} // namespace pelio
