#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace pelio {

// The phone that the app takes itself to run on. Fixed before the first window opens.
struct DeviceProfile {
    QSize screenSize{375, 667}; // points
    double scale = 2;           // pixels per point
    QString model = "iPhone";
    QString systemVersion = "10.0";
    // Whether the device can send text messages; a desktop has no telephone.
    bool canSendText = false;
};

struct BatteryState {
    double level = 1; // 0 to 1
    bool charging = false;
};

namespace Device {

const DeviceProfile& profile();
void setProfile(const DeviceProfile& profile);

// Bytes free where the app keeps its data, or -1 when that cannot be told.
qint64 freeDiskSpace();
void simulateFreeDiskSpace(std::optional<qint64> bytes);

// Nothing on a machine without a battery.
std::optional<BatteryState> battery();

// Keeps the screen saver away, where the desktop has one.
void setIdleTimerDisabled(bool disabled);
bool isIdleTimerDisabled();

// Random upper-case UUIDs, made once and kept with the app's data.
QString advertisingIdentifier();
QString vendorIdentifier();

void setPasteboardText(const QString& text);
QString pasteboardText();

} // namespace Device
} // namespace pelio
