/*
 * Asks the session bus whether a service name has an owner right now, which does not start the
 * service.
 */
#include "Platform/System/Desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace pelio {

bool desktopOffers(const QString& service) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(service);
}

} // namespace pelio
