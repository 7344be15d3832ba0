#pragma once

#include "CommonLibs/Statistics/Statistics.h"

namespace pelio {

// Tells the statistics how a download ended that the app began by itself after a purchase.
inline void reportAutoDownload(bool succeeded) {
    constexpr int kSucceededEvent = 220003;
    constexpr int kFailedEvent = 220004;

    if (succeeded)
        reportClick(kSucceededEvent, Stat::Downloaded_WifiAuto_DownloadSuccess, Stat::PageView_Downloaded);
    else
        reportClick(kFailedEvent, Stat::Downloaded_WifiAuto_DownloadFailed, Stat::PageView_Downloaded);
}

} // namespace pelio
