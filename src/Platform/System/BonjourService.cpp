/*
 * Registers a service with the Avahi daemon over the system bus: the constructor creates an entry
 * group, adds the service, commits the group and asks for the host name, going on only while the
 * replies are valid, and the destructor frees the group.
 */
#include "Platform/System/BonjourService.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QSysInfo>

namespace pelio {
namespace {

constexpr int kTimeoutMs = 500;
constexpr int kAnyInterface = -1;
constexpr int kIPv4 = 0;

QDBusMessage callAvahi(const QString& path, const QString& interface, const QString& method,
                       const QVariantList& arguments = {}) {
    const QString avahi = "org.freedesktop.Avahi";
    auto call = QDBusMessage::createMethodCall(avahi, path, avahi + '.' + interface, method);
    call.setArguments(arguments);
    // Keeps the bus from launching Avahi where it is not running. Each call blocks for at most
    // half a second, so the constructor's four take two seconds at worst.
    call.setAutoStartService(false);
    return QDBusConnection::systemBus().call(call, QDBus::Block, kTimeoutMs);
}

} // namespace

BonjourService::BonjourService(const QString& type, quint16 port) {
    const QDBusReply<QDBusObjectPath> group = callAvahi("/", "Server", "EntryGroupNew");
    if (!group.isValid())
        return;
    // Kept as soon as the group exists, so the destructor frees it even when adding or committing
    // fails.
    m_entryGroup = group.value().path();
    // Has to come before the call below, which could not marshal the list of byte arrays
    // otherwise.
    qDBusRegisterMetaType<QByteArrayList>();
    const QDBusReply<void> added = callAvahi(m_entryGroup, "EntryGroup", "AddService",
                                             {kAnyInterface, kIPv4, 0U, QSysInfo::machineHostName(), type, "", "",
                                              QVariant::fromValue(port), QVariant::fromValue(QByteArrayList())});
    if (added.isValid() && QDBusReply<void>(callAvahi(m_entryGroup, "EntryGroup", "Commit")).isValid()) {
        const QDBusReply<QString> name = callAvahi("/", "Server", "GetHostNameFqdn");
        if (name.isValid())
            m_hostName = name.value();
    }
}

BonjourService::~BonjourService() {
    if (!m_entryGroup.isEmpty())
        callAvahi(m_entryGroup, "EntryGroup", "Free");
}

} // namespace pelio
