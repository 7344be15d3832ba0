/*
 * Opens a listening socket on the device's Wi-Fi address, hands it to an HTTP daemon with a thread
 * of its own, and reports the result to the delegate. Each start closes the previous server first,
 * so a network change just runs start again. The daemon's callbacks turn a request into a
 * PLVBookHTTPConnection and tell the connection guard when connections open and close and when
 * requests end. They hold the guard as a raw pointer, so it has to outlive the daemon, which fixes
 * the order of steps in close.
 */
#include "Handlers/WifiTransportManager/QDTTool.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Handlers/WifiTransportManager/ConnectionGuard.h"
#include "Handlers/WifiTransportManager/HttpLibrary.h"
#include "Handlers/WifiTransportManager/PLVBookHTTPConnection.h"
#include "Handlers/WifiTransportManager/QDTIPTool.h"
#include "Platform/System/BonjourService.h"

#include <cerrno>
#include <netinet/in.h>
#include <unistd.h>
#include <utility>

namespace pelio {
namespace {

constexpr quint16 kPorts[] = {16000, 17000, 18000};
// The guard's deadlines are shorter; this only ends what the server would otherwise keep without a word.
constexpr unsigned kSilenceLimitSeconds = 60;
constexpr Duration kWatchInterval = 1s;

// A listening socket, or the system's error number.
Result<int> listenOn(const QHostAddress& host, quint16 port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return Error{errno};
    // Without this, a restart soon after a stop could fail with EADDRINUSE while old connections
    // linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(host.toIPv4Address())}};
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, SOMAXCONN) == 0)
        return listener;
    // Saved before close, which may overwrite errno.
    const Error error{errno};
    ::close(listener);
    return error;
}

// Called once with the header, once for each piece of the body, and once more at its end.
MHD_Result handleRequest(void* guard, MHD_Connection* connection, const char* path, const char* method, const char*,
                         const char* piece, size_t* pieceSize, void** state) {
    // Null on the first call for a request; the library then keeps the pointer until requestEnded.
    auto* request = static_cast<PLVBookHTTPConnection*>(*state);
    if (!request) {
        *state = request =
            new PLVBookHTTPConnection(connection, static_cast<ConnectionGuard*>(guard)->shared_from_this());
        return request->begin(method) ? MHD_YES : MHD_NO;
    }
    if (*pieceSize == 0)
        return request->finish(QString::fromUtf8(path)) ? MHD_YES : MHD_NO;
    // The size left behind tells the library how much was not consumed. With 0 the whole piece
    // counts as taken and is not offered again.
    request->processBodyData(QByteArrayView(piece, std::exchange(*pieceSize, 0)));
    return MHD_YES;
}

void requestEnded(void* guard, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    // Also runs for a request that was cut off. The state may still be null here, and deleting
    // null does nothing.
    delete static_cast<PLVBookHTTPConnection*>(std::exchange(*state, nullptr));
    static_cast<ConnectionGuard*>(guard)->requestEnded(connection);
}

void connectionChanged(void* guard, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode change) {
    auto* connections = static_cast<ConnectionGuard*>(guard);
    if (change == MHD_CONNECTION_NOTIFY_CLOSED)
        return connections->closed(connection);
    const MHD_ConnectionInfo* socket = http().connectionInfo(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    connections->opened(connection, socket ? socket->connect_fd : -1);
}

} // namespace

QDTTool::QDTTool(qint64 toolTag, QDTToolDelegate* delegate) : m_toolTag(toolTag), m_delegate(delegate) {
    kNetworkReachabilityStatusDidChanged.observe(this, [this] { start(); });
}

QDTTool::~QDTTool() {
    close();
}

void QDTTool::start() {
    close();
    // Has to come before URL(), which reads the port that a successful opening sets. After a
    // failure the port is still the 0 from close.
    const bool isOn = httpServerOpen();
    if (m_delegate)
        m_delegate->toolType(m_toolTag, isOn ? QDTServerState::On : QDTServerState::Off, URL());
}

QString QDTTool::URL() const {
    const QHostAddress host = QDTIPTool::IPAddress();
    return QString("http://%1:%2").arg(host.isNull() ? QString("error") : host.toString()).arg(m_port);
}

bool QDTTool::httpServerOpen() {
    const QHostAddress host = PLVNetWorkManager::isReachableViaWiFi() ? QDTIPTool::IPAddress() : QHostAddress();
    if (host.isNull())
        return false;
    // Only a port in use moves the search on; another error ends it. With 16000 taken and 17000
    // free, the server listens on 17000 and m_port becomes 17000.
    for (const quint16 port : kPorts) {
        const Result<int> listener = listenOn(host, port);
        if (!listener && listener.error().code == EADDRINUSE)
            continue;
        if (!listener)
            return false;
        const QByteArray portText = ':' + QByteArray::number(port);
        // The names under which a browser may ask for this server, each with its port, such as
        // ":16000" after the address.
        QByteArrayList hosts{host.toString().toUtf8() + portText};
        if (!host.isLoopback()) {
            m_advertisement = std::make_unique<BonjourService>("_http._tcp", port);
            // A browser that found the server by its advertisement asks for it by that name.
            if (!m_advertisement->hostName().isEmpty())
                hosts.append(m_advertisement->hostName().toUtf8() + portText);
        }
        if (!serve(*listener, std::move(hosts))) {
            // The advertisement had to exist before the daemon, because its host name goes into
            // the guard's list. A failed start therefore withdraws it.
            m_advertisement.reset();
            return false;
        }
        m_port = port;
        return true;
    }
    return false;
}

bool QDTTool::serve(int socket, QByteArrayList hosts) {
    const HttpLibrary* library = httpLibrary();
    if (!library) {
        ::close(socket);
        return false;
    }
    m_guard = std::make_shared<ConnectionGuard>(std::move(hosts));
    void* guard = m_guard.get();
    // Suspending must be allowed here for a request to be able to wait without occupying the
    // daemon's thread. The port argument is 0 because the socket given below is already bound and
    // listening.
    m_httpServer = library->startDaemon(MHD_USE_POLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
                                        handleRequest, guard, MHD_OPTION_LISTEN_SOCKET, socket,
                                        MHD_OPTION_NOTIFY_COMPLETED, requestEnded, guard, MHD_OPTION_NOTIFY_CONNECTION,
                                        connectionChanged, guard, MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
                                        MHD_OPTION_PER_IP_CONNECTION_LIMIT, kMaxConnectionsPerAddress,
                                        MHD_OPTION_CONNECTION_TIMEOUT, kSilenceLimitSeconds, MHD_OPTION_END);
    if (!m_httpServer) {
        m_guard.reset();
        return false;
    }
    // The timer shares ownership of the guard, so a tick never meets a destroyed one.
    m_watch = every(kWatchInterval, this, [guard = m_guard] { guard->dropLate(); });
    return true;
}

void QDTTool::close() {
    m_advertisement.reset();
    m_watch.cancel();
    m_port = 0;
    if (!m_httpServer)
        return;
    // The library requires that no connection is suspended when the daemon stops, so the waiting
    // ones are resumed first. The guard goes last, since stopping still runs callbacks that use
    // it.
    m_guard->resumeAll();
    http().stopDaemon(std::exchange(m_httpServer, nullptr));
    m_guard.reset();
}

} // namespace pelio
