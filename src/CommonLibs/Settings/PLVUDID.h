#pragma once

#include <QString>

namespace pelio {

// The device's identity, made once and kept in the secret store, where it outlives the app's data.
class PLVUDID {
public:
    // The user default under which earlier versions left the device id. A device whose secret store has lost its id
    // takes that one again, so that it keeps its identity.
    static constexpr const char* kOldDeviceIdDefault = "imei";

    static QString UDIDValue();
    static QString SimulatedSNValue();

    // No device id has been made yet. Asking for UDIDValue() ends that.
    static bool isNewDevice();
    // This process found no device id. The answer never changes.
    static bool isBrandNewDevice();

    // Forty characters without a blank.
    static bool isWellFormed(const QString& identifier);
};

} // namespace pelio
