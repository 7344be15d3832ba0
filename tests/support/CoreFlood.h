#pragma once

#include "server/Site.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// Requests to the local server over plain sockets, and a flood of connections that never finish a request: what the
// tests and the bench of the server's connections use against a server of their own or in another process.
namespace pelio::test {

// The request as the app puts it on the wire to 127.0.0.1: a form, with the fields that it lists as scrambled
// scrambled, on a connection that closes after the answer.
QByteArray wireRequest(const server::Site& site, const server::Request& request);

struct WireReply {
    // 0 when no whole answer came.
    int status = 0;
    QByteArray body;
};

// The answer at the start of what was received, once it is whole.
std::optional<WireReply> wholeReplyIn(const QByteArray& received);

// Sends the request on a connection of its own and reads the answer, for `limit` at most.
WireReply exchangeOnce(quint16 port, const QByteArray& request, std::chrono::milliseconds limit);

// Connections that never finish a request, held open from a thread of their own: the idle ones send nothing, the
// trickling ones a request line and then a header line `every` so long. One that the server closes is opened again
// `reopenAfter` later, so the flood keeps its size.
class ConnectionFlood {
public:
    struct Size {
        int idle = 0;
        int trickling = 0;
        std::chrono::milliseconds every{5000};
        std::chrono::milliseconds reopenAfter{250};
    };

    ConnectionFlood(quint16 port, Size size);
    ~ConnectionFlood();
    Q_DISABLE_COPY_MOVE(ConnectionFlood)

    // Waits, `limit` at most, until every connection has been open at once; whether they were.
    bool waitUntilOpen(std::chrono::milliseconds limit) const;
    // Connections open now, and how many of each kind the server has closed so far.
    int open() const { return m_open; }
    int idleClosed() const { return m_idleClosed; }
    int tricklingClosed() const { return m_tricklingClosed; }

private:
    void run(quint16 port, Size size);

    std::atomic<bool> m_isStopped{false};
    std::atomic<bool> m_wasAllOpen{false};
    std::atomic<int> m_open{0};
    std::atomic<int> m_idleClosed{0};
    std::atomic<int> m_tricklingClosed{0};
    std::thread m_thread;
};

} // namespace pelio::test
