#pragma once

#include <QString>

namespace pelio {

// Advertises a service in the local network, under the device's name, for as long as this object lives. Does nothing
// where Avahi does not run.
class BonjourService {
public:
    BonjourService(const QString& type, quint16 port);
    ~BonjourService();
    BonjourService(const BonjourService&) = delete;
    BonjourService& operator=(const BonjourService&) = delete;

    // The name by which a client that found the service reaches it, such as "phone.local"; empty while nothing is
    // advertised.
    const QString& hostName() const { return m_hostName; }

private:
    QString m_entryGroup;
    QString m_hostName;
};

} // namespace pelio
