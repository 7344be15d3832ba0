#pragma once

#include <QString>

// The app's dealings with the analytics, push and hot-fix services.
namespace pelio {

// Also installs the crash handlers around the service's own.
void startAnalyticsStat();
// Tells the analytics service about this installation.
void configAnalyticsTrack();

struct PLVPushConfigInfo {
    // The push service's key for this app, from the configuration.
    static QString getAppKey();
};

// From then on the push alias follows the user.
void configPushSDK();
void registPush();
void bindUserID(const QString& userId);

// Starts the hot-fix service when the server allows it and this device is among the chosen sixteenth.
void checkAndStartHotfix();
// The devices whose id ends in the letter A, in either case.
bool shouldStartHotfixForDevice();

} // namespace pelio
