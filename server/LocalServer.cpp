#include "server/LocalServer.h"

#include "server/Connection.h"

#include <netinet/in.h>

namespace pelio::server {

namespace {

constexpr const char* kCollection = "server";
constexpr const char* kLastRun = "lastRun";

} // namespace

LocalServer::LocalServer(const QString& dataDirectory) : m_site(dataDirectory) {}

LocalServer::~LocalServer() {
    stop();
}

bool LocalServer::start(quint16 port) {
    // Requests that arrive at once wait here until the endpoints are in place.
    const LockedSite locked = site();

    m_connections.start(m_connectionLimits);
    const auto lastPort = static_cast<quint16>(locked->store().get(kCollection, kLastRun).value("port").toInt());
    const bool isListening = port != 0 ? listen(port) : (listen(lastPort) || listen(0));
    if (!isListening)
        return false;

    // The partner is another site: another port, and another host name, so never the same origin as ours.
    const auto lastPartnerPort =
        static_cast<quint16>(locked->store().get(kCollection, kLastRun).value("partnerPort").toInt());
    m_partnerDaemon = (lastPartnerPort != 0 ? startDaemon(lastPartnerPort) : nullptr);
    if (!m_partnerDaemon)
        m_partnerDaemon = startDaemon(0);
    if (!m_partnerDaemon) {
        stop();
        return false;
    }
    m_partnerPort = MHD_get_daemon_info(m_partnerDaemon, MHD_DAEMON_INFO_BIND_PORT)->port;

    if (m_port != lastPort || m_partnerPort != lastPartnerPort)
        locked->store().put(kCollection, kLastRun, {{"port", m_port}, {"partnerPort", m_partnerPort}});
    locked->setBaseUrl(QString("http://127.0.0.1:%1").arg(m_port));
    locked->setPartnerBaseUrl(QString("http://localhost:%1").arg(m_partnerPort));
    addAllEndpoints(*locked);
    return true;
}

bool LocalServer::listen(quint16 port) {
    m_daemon = startDaemon(port);
    if (!m_daemon)
        return false;

    m_port = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
    return true;
}

MHD_Daemon* LocalServer::startDaemon(quint16 port) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};

    // One thread polls all the sockets; a connection whose request is whole rests while a worker answers it.
    constexpr unsigned kFlags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    // Connections that a burst opens at once wait for the thread to take them, rather than being refused.
    constexpr unsigned kBacklog = 4096;
    return MHD_start_daemon(
        kFlags, port, nullptr, nullptr, &Connection::handle, this, MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_NOTIFY_COMPLETED, &Connection::completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Connections::notify,
        &m_connections, MHD_OPTION_CONNECTION_LIMIT, m_connections.daemonLimit(), MHD_OPTION_LISTEN_BACKLOG_SIZE,
        kBacklog, MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(m_idleTimeout.count()), MHD_OPTION_END);
}

void LocalServer::stop() {
    m_stage.close();
    // What is under way ends now that the stage has let go, and each connection that rested is taken up again: the
    // daemons may stop only when none rests.
    m_workers.close();
    m_connections.stop();
    if (m_daemon)
        MHD_stop_daemon(std::exchange(m_daemon, nullptr));
    if (m_partnerDaemon)
        MHD_stop_daemon(std::exchange(m_partnerDaemon, nullptr));
}

} // namespace pelio::server
