#include "CommonLibs/Settings/PLVUDID.h"

#include "Platform/System/Log.h"
#include "Platform/System/SecretStore.h"

#include <QRandomGenerator>

#include <array>

namespace pelio {

namespace {

constexpr int kIdentifierLength = 40;
constexpr const char* kDeviceIdKey = "deviceId";
constexpr const char* kSerialKey = "deviceSerial";

QString keptIdentifier(const char* key) {
    // Settles that answer before the store is changed.
    PLVUDID::isBrandNewDevice();

    QString identifier = SecretStore::value(key);
    if (PLVUDID::isWellFormed(identifier))
        return identifier;

    std::array<quint32, kIdentifierLength / 2 / sizeof(quint32)> random;
    QRandomGenerator::system()->generate(random.begin(), random.end());
    identifier = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random.data()), sizeof random).toHex());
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
    return !isWellFormed(SecretStore::value(kDeviceIdKey));
}

bool PLVUDID::isBrandNewDevice() {
    static const bool isBrandNew = isNewDevice();
    return isBrandNew;
}

bool PLVUDID::isWellFormed(const QString& identifier) {
    return identifier.size() == kIdentifierLength && !identifier.contains(u' ');
}

} // namespace pelio
