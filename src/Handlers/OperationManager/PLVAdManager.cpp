#include "Handlers/OperationManager/PLVAdManager.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Device.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

PLVAdManager& PLVAdManager::sharedInstance() {
    static auto* manager = new PLVAdManager;
    return *manager;
}

QString PLVAdManager::getAdIdfaStr() const {
    return Device::advertisingIdentifier();
}

PLVAdManager::Report PLVAdManager::getAdIdfaReport() const {
    // Anything but the current device id as text, a number included, counts as unconfirmed.
    const QVariant confirmed = UserDefaults::value(kConfirmedDeviceKey);
    const bool isConfirmed =
        confirmed.typeId() == QMetaType::QString && confirmed.toString() == PLVAppSettings::sharedInstance().DeviceID();
    return {getAdIdfaStr(), !isConfirmed};
}

} // namespace pelio
