#pragma once

#include "Platform/System/Clock.h"

#include <QObject>

#include <memory>

struct MHD_Daemon;

namespace pelio {

class BonjourService;
class ConnectionGuard;

enum class QDTServerState : qint64 {
    On = 0,  // listening, at an address of the device in the Wi-Fi network
    Off = 1, // not offered: not on Wi-Fi, no such address, every port taken, or another error
};

class QDTToolDelegate {
public:
    virtual ~QDTToolDelegate() = default;
    // The outcome of each start. The address is usable only while the server is on; otherwise its port is 0, and its
    // host "error" when the device has no address in the Wi-Fi network.
    virtual void toolType(qint64 toolTag, QDTServerState serverState, const QString& serverHost) = 0;
};

// The import server. It listens, on the one address that it reports, only while the device is on Wi-Fi, and starts
// afresh whenever the network changes. It holds few connections at a time, fewer still from one address, and none for
// longer than its guard allows, so that no client can lock out the others or take the app's descriptors.
class QDTTool : public QObject {
public:
    // What the tool serves; books over Wi-Fi is the only kind.
    static constexpr qint64 kWifiBookTag = 0;

    // The delegate outlives the tool.
    QDTTool(qint64 toolTag, QDTToolDelegate* delegate);
    ~QDTTool() override;

    static constexpr unsigned kMaxConnections = 32;
    static constexpr unsigned kMaxConnectionsPerAddress = 8;

    qint64 toolTag() const { return m_toolTag; }
    void setToolTag(qint64 tag) { m_toolTag = tag; }
    QDTToolDelegate* delegate() const { return m_delegate; }
    void setDelegate(QDTToolDelegate* delegate) { m_delegate = delegate; }

    // Reports to the delegate before it returns.
    void start();
    // The address to type into a browser: the device's address in the Wi-Fi network, or "error", and the port that
    // the server listens on, or 0.
    QString URL() const;

private:
    bool httpServerOpen();
    bool serve(int socket, QByteArrayList hosts);
    // Drops every connection.
    void close();

    qint64 m_toolTag;
    QDTToolDelegate* m_delegate;
    MHD_Daemon* m_httpServer = nullptr;
    quint16 m_port = 0;
    std::shared_ptr<ConnectionGuard> m_guard;
    Timer m_watch;
    std::unique_ptr<BonjourService> m_advertisement;
};

} // namespace pelio
