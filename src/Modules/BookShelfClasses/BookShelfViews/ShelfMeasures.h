#pragma once

#include "Platform/Ui/Screen.h"

namespace pelio {

// A screen lower than the usual phones' 568 points. There the shelf packs its rows closer, so that under the notice
// and the banner the first row of books still shows whole above the tab bar.
inline bool isShortShelf() {
    return screenHeight() < 568;
}

} // namespace pelio
