#include "Handlers/WifiTransportManager/QDTIPTool.h"

#include "CommonLibs/Settings/PLVAppSettings.h"

#include <QNetworkInterface>

namespace pelio::QDTIPTool {
namespace {

// 0 for an interface through which no computer in the same room would come: loopback, mobile data, a tunnel.
int preference(const QNetworkInterface& interface) {
    const auto flags = interface.flags();
    if (!flags.testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning) ||
        flags.testAnyFlags(QNetworkInterface::IsLoopBack | QNetworkInterface::IsPointToPoint))
        return 0;
    return interface.type() == QNetworkInterface::Wifi ? 3 : interface.type() == QNetworkInterface::Ethernet ? 2 : 1;
}

} // namespace

QHostAddress IPAddress() {
    const QString chosen = appConfig("wifiImportInterface");
    if (const QHostAddress address(chosen); address.protocol() == QAbstractSocket::IPv4Protocol)
        return address;

    QHostAddress best;
    int bestPreference = 0;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const int rank = chosen.isEmpty() ? preference(interface) : interface.name() == chosen;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            // Among equally good addresses the last one listed wins.
            if (rank > 0 && rank >= bestPreference && entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                best = entry.ip();
                bestPreference = rank;
            }
        }
    }
    return best;
}

} // namespace pelio::QDTIPTool
