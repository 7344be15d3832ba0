#include "Content/ReaderData/EKOReaderUtils.h"

#include "Platform/System/Device.h"

namespace pelio {

void EKOReaderUtils::changeReaderScreenActivateOption(int option) {
    if (option == kKeepScreenOn || option == kSystemScreenTimeout)
        Device::setIdleTimerDisabled(option == kKeepScreenOn);
}

} // namespace pelio
