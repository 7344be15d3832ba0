#pragma once

#include <QtGlobal>

#include <microhttpd.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace pelio::server {

// How many connections the server keeps, and how long it waits for a request.
struct ConnectionLimits {
    // From its opening, or from the end of its last answer, a connection has this long to deliver the headers and the
    // body of its next request. An idle keep-alive connection is closed then too.
    std::chrono::milliseconds requestDeadline{std::chrono::seconds(10)};
    // Connections open at once, in all and from one address. 0 takes what the process's descriptors allow.
    int most = 0;
    int mostFromOneAddress = 0;
};

// Raises the process's limit of open descriptors as far as it may go; the limit now.
int raiseDescriptorLimit();

// The connections of the server's daemons. A connection that has not delivered its request within the deadline is
// closed, and when the connections are too many, the one that has waited longest for its request is closed to make
// room: on loopback every peer has the same address, and whoever floods it must not shut out the readers, whose
// requests arrive whole at once. A connection whose request is being answered is never closed here.
class Connections {
public:
    Connections() = default;
    ~Connections();
    Q_DISABLE_COPY_MOVE(Connections)

    // Fills in the limits left at 0, and starts watching the deadlines.
    void start(ConnectionLimits limits);
    void stop();
    const ConnectionLimits& limits() const { return m_limits; }
    // What the daemons themselves may hold: a little more than the limit, for those closed here but not yet gone.
    unsigned daemonLimit() const;

    // The daemons' notice of a connection opened or closed.
    static void notify(void* connections, MHD_Connection* connection, void** context,
                       MHD_ConnectionNotificationCode code);
    // The connection's request has arrived whole: its deadline stops while it is answered. False when the connection
    // has been closed here already, and its request must then be left undone.
    [[nodiscard]] bool requestArrived(MHD_Connection* connection);
    // Its answer has gone, or the request has ended: the deadline for the next request starts.
    void answered(MHD_Connection* connection);

private:
    using Clock = std::chrono::steady_clock;
    struct Peer {
        int socket = -1;
        quint32 address = 0;
        Clock::time_point since;
        // Where it stands among those waiting for a request; end() while it is answered or once it was closed.
        std::list<Peer*>::iterator waiting;
        bool isClosing = false;
    };

    static Peer* peerOf(MHD_Connection* connection);
    void opened(Peer* peer);
    void closed(Peer* peer);
    void startWaiting(Peer* peer);
    void stopWaiting(Peer* peer);
    // Shuts its socket, which the daemon then closes as a connection that its peer has left.
    void close(Peer* peer);
    void makeRoomFor(const Peer* peer);
    void watchDeadlines();

    ConnectionLimits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Oldest first.
    std::list<Peer*> m_waiting;
    std::unordered_map<quint32, int> m_openFrom;
    int m_open = 0;
    bool m_isStopped = true;
    std::thread m_watch;
};

} // namespace pelio::server
