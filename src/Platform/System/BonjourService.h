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

private:
    QString m_entryGroup;
};

} // namespace pelio
