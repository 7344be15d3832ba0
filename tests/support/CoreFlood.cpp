#include "support/CoreFlood.h"

#include "CommonLibs/Utilities/Scrambler.h"

#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace pelio::test {
namespace {

using Clock = std::chrono::steady_clock;

// A socket that is connecting to the port, without waiting; -1 when there is none.
int connectTo(quint16 port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(socket);
        return -1;
    }
    return socket;
}

int remainingMs(Clock::time_point end) {
    return static_cast<int>(
        std::max<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count(), 0));
}

// Whether the socket became ready for `events` before `end`.
bool waitFor(int socket, short events, Clock::time_point end) {
    pollfd ready{.fd = socket, .events = events, .revents = 0};
    return ::poll(&ready, 1, remainingMs(end)) == 1;
}

} // namespace

QByteArray wireRequest(const server::Site& site, const server::Request& request) {
    const QStringList scrambled = request.param("reqEncryptParam").split(u':', Qt::SkipEmptyParts);
    QUrlQuery form;
    for (const auto& [name, value] : request.params.asKeyValueRange()) {
        QByteArray wire = value.toUtf8();
        if (scrambled.contains(name))
            wire = Scrambler::scramble(wire, site.protocol().key("scrambleRequestKey")).value_or("").toBase64();
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(wire))));
    }
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    return request.method.toUtf8() + ' ' + request.path.toUtf8() +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

std::optional<WireReply> wholeReplyIn(const QByteArray& received) {
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QByteArray head = received.left(headEnd).toLower();
    const QByteArray body = received.mid(headEnd + 4);
    const qsizetype lengthAt = head.indexOf("\r\ncontent-length:");
    if (lengthAt >= 0) {
        const qsizetype valueAt = lengthAt + qsizetype(sizeof "\r\ncontent-length:") - 1;
        const qsizetype lineEnd = head.indexOf("\r\n", valueAt);
        if (body.size() < head.mid(valueAt, lineEnd < 0 ? -1 : lineEnd - valueAt).trimmed().toLongLong())
            return std::nullopt;
    }
    return WireReply{.status = received.mid(9, 3).toInt(), .body = body};
}

WireReply exchangeOnce(quint16 port, const QByteArray& request, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    const int socket = connectTo(port);
    if (socket < 0)
        return {};
    qsizetype sent = 0;
    QByteArray received;
    std::optional<WireReply> reply;
    while (!reply) {
        const bool isSending = sent < request.size();
        if (!waitFor(socket, isSending ? POLLOUT : POLLIN, end))
            break;
        if (isSending) {
            const ssize_t count = ::send(socket, request.constData() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno != EAGAIN && errno != EINPROGRESS)
                break;
            sent += std::max<ssize_t>(count, 0);
            continue;
        }
        char buffer[16 * 1024];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count == 0 || (count < 0 && errno != EAGAIN))
            break;
        received.append(buffer, std::max<ssize_t>(count, 0));
        reply = wholeReplyIn(received);
    }
    ::close(socket);
    return reply.value_or(WireReply());
}

ConnectionFlood::ConnectionFlood(quint16 port, Size size) : m_thread([this, port, size] { run(port, size); }) {}

ConnectionFlood::~ConnectionFlood() {
    m_isStopped = true;
    m_thread.join();
}

bool ConnectionFlood::waitUntilOpen(std::chrono::milliseconds limit) const {
    const Clock::time_point end = Clock::now() + limit;
    while (!m_wasAllOpen && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_wasAllOpen;
}

void ConnectionFlood::run(quint16 port, Size size) {
    // So many are opened at a time, so that the server's backlog takes each at once.
    constexpr int kOpenedAtOnce = 200;
    constexpr int kPollMs = 20;
    struct Slot {
        int socket = -1;
        bool isConnected = false;
        bool trickles = false;
        // When to open it again, or when to send its next line.
        Clock::time_point due;
        int lines = 0;
    };
    std::vector<Slot> connections(size.idle + size.trickling);
    for (std::size_t index = 0; index < connections.size(); ++index)
        connections[index].trickles = static_cast<int>(index) >= size.idle;

    const auto closeSlot = [&](Slot& slot) {
        ::close(std::exchange(slot.socket, -1));
        if (std::exchange(slot.isConnected, false))
            --m_open;
        ++(slot.trickles ? m_tricklingClosed : m_idleClosed);
        slot.due = Clock::now() + size.reopenAfter;
    };
    const auto sendLine = [&](Slot& slot) {
        const QByteArray line = slot.lines++ == 0 ? QByteArray("GET /api/appinfo HTTP/1.1\r\n")
                                                  : "X-Line-" + QByteArray::number(slot.lines) + ": 1\r\n";
        ::send(slot.socket, line.constData(), line.size(), MSG_NOSIGNAL);
        slot.due = Clock::now() + size.every;
    };

    std::vector<pollfd> polled;
    std::vector<Slot*> polledSlots;
    while (!m_isStopped) {
        const Clock::time_point now = Clock::now();
        int opened = 0;
        polled.clear();
        polledSlots.clear();
        for (Slot& slot : connections) {
            if (slot.socket < 0 && slot.due <= now && opened < kOpenedAtOnce) {
                ++opened;
                slot.socket = connectTo(port);
                slot.lines = 0;
                if (slot.socket < 0) {
                    slot.due = now + size.reopenAfter;
                    continue;
                }
            }
            if (slot.socket < 0)
                continue;
            if (slot.isConnected && slot.trickles && slot.due <= now)
                sendLine(slot);
            polled.push_back({.fd = slot.socket, .events = short(POLLIN | (slot.isConnected ? 0 : POLLOUT))});
            polledSlots.push_back(&slot);
        }
        if (::poll(polled.data(), polled.size(), kPollMs) <= 0)
            continue;
        for (std::size_t index = 0; index < polled.size(); ++index) {
            Slot& slot = *polledSlots[index];
            const short events = polled[index].revents;
            if (!slot.isConnected && (events & POLLOUT)) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(slot.socket, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    closeSlot(slot);
                    continue;
                }
                slot.isConnected = true;
                if (++m_open == static_cast<int>(connections.size()))
                    m_wasAllOpen = true;
                if (slot.trickles)
                    sendLine(slot);
            }
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t count = ::recv(slot.socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (count == 0 || (count < 0 && errno != EAGAIN))
                    closeSlot(slot);
            }
        }
    }
    for (Slot& slot : connections)
        if (slot.socket >= 0)
            ::close(slot.socket);
}

} // namespace pelio::test
