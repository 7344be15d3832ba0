#pragma once

#include "server/Connections.h"
#include "server/Site.h"
#include "server/Stage.h"
#include "server/Workers.h"

#include <chrono>
#include <mutex>

struct MHD_Daemon;

namespace pelio::server {

// The site for as long as this value lives, with no handler running: server.site()->library().find("100").
class LockedSite {
public:
    LockedSite(Site& site, std::recursive_mutex& mutex) : m_lock(mutex), m_site(site) {}

    Site* operator->() const { return &m_site; }
    Site& operator*() const { return m_site; }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    Site& m_site;
};

// The product's protocol on the loopback interface. One thread of each daemon reads and writes all of its sockets, and
// never waits for anything else; workers make the answers.
class LocalServer {
public:
    explicit LocalServer(const QString& dataDirectory);
    ~LocalServer();

    // Port 0 means the port of the last run if that is free, so that stored addresses stay good, else any free one.
    // A server starts once.
    [[nodiscard]] bool start(quint16 port = 0);
    // How long a connection may take nothing of its answer before it is closed; takes effect at start().
    void setIdleTimeout(std::chrono::seconds timeout) { m_idleTimeout = timeout; }
    // How many connections it keeps, and how long each may take over its request; takes effect at start().
    void setConnectionLimits(const ConnectionLimits& limits) { m_connectionLimits = limits; }
    // Those in force once started.
    const ConnectionLimits& connectionLimits() const { return m_connections.limits(); }
    void stop();
    quint16 port() const { return m_port; }
    // Where the partner platform's site listens.
    quint16 partnerPort() const { return m_partnerPort; }

    LockedSite site() { return {m_site, m_siteMutex}; }
    Stage& stage() { return m_stage; }

private:
    friend class Connection;

    // The endpoints take turns at the site; the workers beyond one are for requests that a test holds or delays.
    static constexpr int kMostWorkers = 64;

    bool listen(quint16 port);
    MHD_Daemon* startDaemon(quint16 port);

    std::recursive_mutex m_siteMutex;
    Site m_site;
    Stage m_stage;
    ConnectionLimits m_connectionLimits;
    Connections m_connections;
    Workers m_workers{kMostWorkers};
    MHD_Daemon* m_daemon = nullptr;
    quint16 m_port = 0;
    MHD_Daemon* m_partnerDaemon = nullptr;
    quint16 m_partnerPort = 0;
    // Idle sockets must not use up the connections that the server takes at once.
    std::chrono::seconds m_idleTimeout{15};
};

} // namespace pelio::server
