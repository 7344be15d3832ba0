#include "CommonLibs/Settings/PLVUDID.h"

#include "Platform/System/Log.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/UserDefaults.h"

#include <QRandomGenerator>

#include <array>
#include <string_view>

namespace pelio {

namespace {

constexpr int kIdentifierLength = 40;
constexpr const char* kDeviceIdKey = "deviceId";
constexpr const char* kSerialKey = "deviceSerial";

// Empty when there is none.
QString oldDeviceId() {
    const QString old = UserDefaults::value(PLVUDID::kOldDeviceIdDefault).toString();
    return PLVUDID::isWellFormed(old) ? old : QString();
}

QString keptIdentifier(const char* key) {
    // Settles that answer before the store is changed.
    PLVUDID::isBrandNewDevice();

    QString identifier = SecretStore::value(key);
    if (PLVUDID::isWellFormed(identifier))
        return identifier;

    // A device whose store has lost its id takes the one that an earlier version left in the user defaults.
    identifier = std::string_view(key) == kDeviceIdKey ? oldDeviceId() : QString();
    if (identifier.isEmpty()) {
        std::array<quint32, kIdentifierLength / 2 / sizeof(quint32)> random;
        QRandomGenerator::system()->generate(random.begin(), random.end());
        identifier =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random.data()), sizeof random).toHex());
    }
    if (!SecretStore::setValue(key, identifier))
        Log::warning("Settings", "The device's identity could not be put into the secret store");
    return identifier;
}

} // namespace

QString PLVUDID::UDIDValue() {
    return keptIdentifier(kDeviceIdKey);
}

QString PLVUDID::SimulatedSNValue() {
    return keptIdentifier(kSerialKey);
}

bool PLVUDID::isNewDevice() {
    return !isWellFormed(SecretStore::value(kDeviceIdKey)) && oldDeviceId().isEmpty();
}

bool PLVUDID::isBrandNewDevice() {
    static const bool isBrandNew = isNewDevice();
    return isBrandNew;
}

bool PLVUDID::isWellFormed(const QString& identifier) {
    return identifier.size() == kIdentifierLength && !identifier.contains(u' ');
}

} // namespace pelio
