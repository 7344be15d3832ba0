/*
 * Pairs the advertising identifier with a flag that tells whether it still has to be reported. The
 * flag rests on one secret: confirmDevice writes the confirmed device id and getAdIdfaReport
 * compares it with the current one.
 */
#include "Handlers/OperationManager/PLVAdManager.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Device.h"
#include "Platform/System/Log.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

PLVAdManager& PLVAdManager::sharedInstance() {
    static auto* manager = new PLVAdManager;
    return *manager;
}

PLVAdManager::PLVAdManager() {
    const QVariant old = UserDefaults::value(kOldConfirmedDeviceKey);
    if (!old.isValid())
        return;
    // Only a text was ever a confirmation; the device keeps it, so its identifier is not reported again.
    if (old.typeId() == QMetaType::QString && SecretStore::value(kConfirmedDeviceSecret).isEmpty() &&
        !SecretStore::setValue(kConfirmedDeviceSecret, old.toString())) {
        // The old default stays in place here, so the next start tries the move again.
        Log::warning("Operations", "The confirmed device could not be put into the secret store");
        return;
    }
    // An old value that is no text, or one that finds a secret already stored, is dropped without
    // being copied.
    UserDefaults::remove(kOldConfirmedDeviceKey);
}

QString PLVAdManager::getAdIdfaStr() const {
    return Device::advertisingIdentifier();
}

PLVAdManager::Report PLVAdManager::getAdIdfaReport() const {
    const QString confirmed = SecretStore::value(kConfirmedDeviceSecret);
    // An empty secret never counts as a confirmation, even against an empty device id.
    const bool isConfirmed = !confirmed.isEmpty() && confirmed == PLVAppSettings::sharedInstance().DeviceID();
    return {getAdIdfaStr(), !isConfirmed};
}

void PLVAdManager::confirmDevice(const QString& deviceId) {
    if (SecretStore::value(kConfirmedDeviceSecret) != deviceId &&
        !SecretStore::setValue(kConfirmedDeviceSecret, deviceId))
        Log::warning("Operations", "The confirmed device could not be put into the secret store");
}

} // namespace pelio
