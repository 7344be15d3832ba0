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

    const auto lastPort = static_cast<quint16>(locked->store().get(kCollection, kLastRun).value("port").toInt());
    const bool isListening = port != 0 ? listen(port) : (listen(lastPort) || listen(0));
    if (!isListening)
        return false;

    if (m_port != lastPort)
        locked->store().put(kCollection, kLastRun, {{"port", m_port}});
    locked->setBaseUrl(QString("http://127.0.0.1:%1").arg(m_port));
    addAllEndpoints(*locked);
    return true;
}

bool LocalServer::listen(quint16 port) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};

    // With a thread for each connection, a request that is held back does not delay the others.
    constexpr unsigned kFlags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ITC;
    m_daemon =
        MHD_start_daemon(kFlags, port, nullptr, nullptr, &Connection::handle, this, MHD_OPTION_SOCK_ADDR, &address,
                         MHD_OPTION_NOTIFY_COMPLETED, &Connection::completed, this, MHD_OPTION_CONNECTION_TIMEOUT,
                         static_cast<unsigned>(m_idleTimeout.count()), MHD_OPTION_END);
    if (!m_daemon)
        return false;

    m_port = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
    return true;
}

void LocalServer::stop() {
    m_stage.close();
    if (m_daemon)
        MHD_stop_daemon(std::exchange(m_daemon, nullptr));
}

} // namespace pelio::server
