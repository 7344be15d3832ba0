/*
 * Applies the reader's screen option to the device's idle timer and holds the process-wide
 * service.
 */
#include "Content/ReaderData/EKOReaderUtils.h"

#include "Platform/System/Device.h"

namespace pelio {

EKOGlobalService& EKOGlobalService::sharedInstance() {
    static EKOGlobalService service;
    return service;
}

// Option 0 disables the idle timer, 1 enables it again.
void EKOReaderUtils::changeReaderScreenActivateOption(int option) {
    if (option == kKeepScreenOn || option == kSystemScreenTimeout)
        Device::setIdleTimerDisabled(option == kKeepScreenOn);
}

} // namespace pelio
