#pragma once

#include "Platform/System/Clock.h"

#include <QObject>

#include <functional>
#include <memory>

struct MHD_Daemon;

namespace pelio {

class BonjourService;
class ConnectionGuard;

// The import server. It listens, on the one address that it reports, only while the device is on Wi-Fi, and starts
// afresh whenever the network changes. It holds few connections at a time, fewer still from one address, and none for
// longer than its guard allows, so that no client can lock out the others or take the app's descriptors.
class QDTTool : public QObject {
public:
    // The address to type into a browser; empty when the server is not offered.
    using Report = std::function<void(const QString& url)>;

    explicit QDTTool(Report report);
    ~QDTTool() override;

    static constexpr unsigned kMaxConnections = 32;
    static constexpr unsigned kMaxConnectionsPerAddress = 8;

    // Reports before it returns.
    void start();

private:
    QString httpServerOpen();
    bool serve(int socket, const QByteArray& host);
    // Drops every connection.
    void close();

    Report m_report;
    MHD_Daemon* m_httpServer = nullptr;
    std::shared_ptr<ConnectionGuard> m_guard;
    Timer m_watch;
    std::unique_ptr<BonjourService> m_advertisement;
};

} // namespace pelio
