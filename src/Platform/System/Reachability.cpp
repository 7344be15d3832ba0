/*
 * Keeps the current network kind in an atomic, fed by the system's signals or by simulate(), and
 * posts kChanged when it moves. Once simulated, the system's word is ignored.
 */
#include "Platform/System/Reachability.h"

#include <QNetworkInformation>

#include <atomic>

namespace pelio::Reachability {
namespace {

std::atomic<NetworkKind> currentKind{NetworkKind::WiFi};
bool simulated = false;

void change(NetworkKind kind) {
    // exchange() gives the kind before, so a move from Wi-Fi to a cable posts nothing.
    if (currentKind.exchange(kind) != kind)
        kChanged.post(kind);
}

void followSystem() {
    if (simulated)
        return;
    const auto* network = QNetworkInformation::instance();
    if (network->reachability() == QNetworkInformation::Reachability::Disconnected)
        change(NetworkKind::None);
    else if (network->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        change(NetworkKind::Mobile4G);
    else
        change(NetworkKind::WiFi);
}

} // namespace

void startMonitoring() {
    // An instance that exists already ends the call here, so a second call connects nothing twice.
    if (simulated || QNetworkInformation::instance() || !QNetworkInformation::loadBackendByName(u"networkmanager"))
        return;
    const auto* network = QNetworkInformation::instance();
    QObject::connect(network, &QNetworkInformation::reachabilityChanged, followSystem);
    QObject::connect(network, &QNetworkInformation::transportMediumChanged, followSystem);
    // The signals tell only of later changes.
    followSystem();
}

NetworkKind current() {
    return currentKind;
}

void simulate(NetworkKind kind) {
    simulated = true;
    change(kind);
}

} // namespace pelio::Reachability
