#pragma once

#include "CommonLibs/Settings/PLVUDID.h"

#include <QString>

namespace pelio {

// The device's advertising identifier, and whether the server has yet to confirm it for this device id.
class PLVAdManager {
public:
    // The secret that holds the device id whose identifier the server confirmed. An id opens the device's login at the
    // account server, so it lives in the secret store and not in the user defaults.
    static constexpr const char* kConfirmedDeviceSecret = "confirmedDeviceId";
    // Where earlier versions kept it: a user default, which is moved into the secret store at start-up.
    static constexpr const char* kOldConfirmedDeviceKey = PLVUDID::kOldDeviceIdDefault;

    struct Report {
        QString idfa;
        bool needsReport = true;
    };

    static PLVAdManager& sharedInstance();

    // Upper-case UUID text, made once and kept with the app's data.
    QString getAdIdfaStr() const;
    Report getAdIdfaReport() const;
    // The server has confirmed the identifier for this device id.
    void confirmDevice(const QString& deviceId);

private:
    PLVAdManager();
};

} // namespace pelio
