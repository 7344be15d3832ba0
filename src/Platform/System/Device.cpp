/*
 * Answers questions about the machine from a stored profile, the disk, the power supply files
 * under /sys, the session bus, the user defaults and the clipboard. A simulated amount of free
 * space takes precedence over the real disk. Idle timer requests go out on the bus only when they
 * change the state and the screen saver service is present. Identifiers are made on first request
 * and read back from the defaults after that.
 */
#include "Platform/System/Device.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Desktop.h"
#include "Platform/System/Files.h"
#include "Platform/System/UserDefaults.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <sys/statvfs.h>
#include <utility>

namespace pelio::Device {
namespace {

constexpr qint64 kNotSimulated = -1;
constexpr int kDesktopTimeoutMs = 500;
const char* const kScreenSaver = "org.freedesktop.ScreenSaver";

DeviceProfile currentProfile;
std::atomic<qint64> simulatedFreeSpace{kNotSimulated};
bool idleTimerDisabled = false;

QDBusMessage callScreenSaver(const QString& method, const QVariantList& arguments) {
    auto call = QDBusMessage::createMethodCall(kScreenSaver, "/org/freedesktop/ScreenSaver", kScreenSaver, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kDesktopTimeoutMs);
}

QString keptIdentifier(const QString& key) {
    // Asked from workers too: the first answer is made once.
    static std::mutex making;
    // Held over both the check and the write; otherwise two threads could each find the key absent
    // and return different identifiers.
    const std::lock_guard lock(making);
    if (!UserDefaults::contains(key))
        UserDefaults::setValue(key, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return UserDefaults::value(key).toString();
}

} // namespace

const DeviceProfile& profile() {
    return currentProfile;
}

void setProfile(const DeviceProfile& profile) {
    currentProfile = profile;
}

qint64 freeDiskSpace() {
    const qint64 simulated = simulatedFreeSpace;
    if (simulated != kNotSimulated)
        return simulated;
    // Asked before writes, so it must be cheap: no look through the mounts.
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(AppPaths::documents()).constData(), &disk) != 0)
        return -1;
    // Counts the blocks open to ordinary users, without the reserve kept for root: 1000 blocks of
    // 4096 bytes give 4096000.
    return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}

void simulateFreeDiskSpace(std::optional<qint64> bytes) {
    // Passing -1 has the same effect as passing nothing: the real disk is measured again.
    simulatedFreeSpace = bytes.value_or(kNotSimulated);
}

std::optional<BatteryState> battery() {
    for (const QFileInfo& supply : QDir("/sys/class/power_supply").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A missing file reads as empty, so a supply without a scope still passes, while one
        // without a capacity is skipped. A capacity of "57" becomes a level of 0.57.
        const auto read = [&](const char* name) {
            return readFile(supply.filePath() + '/' + name).value_or(QByteArray()).trimmed();
        };
        // The scope "Device" marks the battery of a mouse or a headset.
        if (read("type") == "Battery" && read("scope") != "Device" && !read("capacity").isEmpty())
            return BatteryState{read("capacity").toDouble() / 100, read("status") == "Charging"};
    }
    return std::nullopt;
}

void setIdleTimerDisabled(bool disabled) {
    // The number that Inhibit returns has to be handed back to UnInhibit, so it is kept between
    // calls.
    static uint inhibition = 0;
    // The flag is swapped before the bus is asked, so repeating a request sends nothing, and
    // isIdleTimerDisabled() gives the last request even where there is no screen saver service.
    if (std::exchange(idleTimerDisabled, disabled) == disabled || !desktopOffers(kScreenSaver))
        return;
    if (disabled)
        inhibition = QDBusReply<uint>(callScreenSaver("Inhibit", {"Pelio", "Reading"})).value();
    else
        callScreenSaver("UnInhibit", {inhibition});
}

bool isIdleTimerDisabled() {
    return idleTimerDisabled;
}

QString advertisingIdentifier() {
    return keptIdentifier("AdvertisingIdentifier");
}

QString vendorIdentifier() {
    return keptIdentifier("VendorIdentifier");
}

void setPasteboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString pasteboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace pelio::Device
