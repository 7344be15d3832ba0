#pragma once

#include <QString>

namespace pelio {

// The device's advertising identifier, and whether the server has yet to confirm it for this device id.
class PLVAdManager {
public:
    // The user default that holds the device id whose identifier the server confirmed.
    static constexpr const char* kConfirmedDeviceKey = "imei";

    struct Report {
        QString idfa;
        bool needsReport = true;
    };

    static PLVAdManager& sharedInstance();

    // Upper-case UUID text, made once and kept with the app's data.
    QString getAdIdfaStr() const;
    Report getAdIdfaReport() const;

private:
    PLVAdManager() = default;
};

} // namespace pelio
