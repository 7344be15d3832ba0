/*
 * Keeps the connections that owe a request in a list ordered by when their wait began, so its
 * front is both the next to reach the deadline and the first given up for room. The daemon's
 * notices create and delete a Peer for each connection; requestArrived takes it off the list,
 * answered puts it back at the end, and a thread sleeps until the front is due. One mutex guards
 * the list and the counts; startWaiting, stopWaiting, close and makeRoomFor expect their caller to
 * hold it.
 */
#include "server/Connections.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <limits>

namespace pelio::server {

namespace {

// Descriptors kept for what is not a connection: the database and its log, the listening sockets, files being read.
constexpr int kSpareDescriptors = 128;
// However many descriptors there are; each connection holds some memory of its own too.
constexpr int kMostConnections = 16384;
constexpr int kMostFromOneAddress = 8192;
// Connections closed at their deadline before the lock is let go for a moment.
constexpr int kClosedAtOnce = 32;
// Connections shut here that the daemon has not closed yet.
constexpr unsigned kClosingMargin = 64;

} // namespace

int raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // An unlimited count does not fit an int and is cut to the largest one.
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

Connections::~Connections() {
    stop();
}

void Connections::start(ConnectionLimits limits) {
    // With 1024 descriptors the budget is 896, and both limits left at 0 become 896; with 100000
    // they become 16384 and 8192.
    const int budget = std::max(raiseDescriptorLimit() - kSpareDescriptors, 1);
    if (limits.most <= 0)
        limits.most = std::min(kMostConnections, budget);
    if (limits.mostFromOneAddress <= 0)
        limits.mostFromOneAddress = std::min(kMostFromOneAddress, limits.most);

    const std::lock_guard lock(m_mutex);
    // Assigning to a thread that is still joinable would end the process, so a second start does
    // nothing until stop has joined the first.
    if (!m_isStopped || m_watch.joinable())
        return;
    m_limits = limits;
    m_isStopped = false;
    m_watch = std::thread([this] { watchDeadlines(); });
}

void Connections::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_isStopped = true;
        m_changed.notify_all();
    }
    // Joined with the lock let go: the watcher must take the mutex again to leave its wait and see
    // the flag.
    if (m_watch.joinable())
        m_watch.join();
}

unsigned Connections::daemonLimit() const {
    return static_cast<unsigned>(m_limits.most) + kClosingMargin;
}

Connections::Peer* Connections::peerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Peer*>(info->socket_context) : nullptr;
}

void Connections::notify(void* connections, MHD_Connection* connection, void** context,
                         MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Connections*>(connections);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        if (auto* peer = static_cast<Peer*>(std::exchange(*context, nullptr)))
            self->closed(peer);
        return;
    }

    auto* peer = new Peer;
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        peer->socket = info->connect_fd;
    const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (address && address->client_addr && address->client_addr->sa_family == AF_INET)
        peer->address = reinterpret_cast<const sockaddr_in*>(address->client_addr)->sin_addr.s_addr;
    *context = peer;
    self->opened(peer);
}

bool Connections::requestArrived(MHD_Connection* connection) {
    Peer* peer = peerOf(connection);
    if (!peer)
        return true;
    // Leaving the list and reading the flag under one lock settles the race with the deadline:
    // either the watcher closed the peer first and this returns false, or it no longer finds it.
    const std::lock_guard lock(m_mutex);
    stopWaiting(peer);
    return !peer->isClosing;
}

void Connections::answered(MHD_Connection* connection) {
    if (Peer* peer = peerOf(connection)) {
        const std::lock_guard lock(m_mutex);
        if (!peer->isClosing) {
            stopWaiting(peer);
            startWaiting(peer);
        }
    }
}

void Connections::opened(Peer* peer) {
    const std::lock_guard lock(m_mutex);
    // A list's end() stays valid while others are added and erased, so it can mark a peer that is
    // not waiting.
    peer->waiting = m_waiting.end();
    ++m_open;
    ++m_openFrom[peer->address];
    startWaiting(peer);
    // The newcomer already stands at the end of the list, so it is itself closed when nobody else
    // is waiting.
    makeRoomFor(peer);
}

void Connections::closed(Peer* peer) {
    {
        const std::lock_guard lock(m_mutex);
        stopWaiting(peer);
        // For a closing peer, close() has already lowered the counts.
        if (!peer->isClosing) {
            --m_open;
            if (--m_openFrom[peer->address] <= 0)
                m_openFrom.erase(peer->address);
        }
    }
    delete peer;
}

void Connections::startWaiting(Peer* peer) {
    peer->since = Clock::now();
    // Only an empty list lets the watcher sleep with no time set; otherwise it wakes for an
    // earlier peer anyway.
    const bool wasEmpty = m_waiting.empty();
    peer->waiting = m_waiting.insert(m_waiting.end(), peer);
    if (wasEmpty)
        m_changed.notify_all();
}

void Connections::stopWaiting(Peer* peer) {
    if (peer->waiting != m_waiting.end())
        m_waiting.erase(std::exchange(peer->waiting, m_waiting.end()));
}

void Connections::close(Peer* peer) {
    stopWaiting(peer);
    peer->isClosing = true;
    --m_open;
    if (--m_openFrom[peer->address] <= 0)
        m_openFrom.erase(peer->address);
    // The descriptor stays the daemon's: it is closed only after the daemon's notice, which waits for this lock.
    if (peer->socket >= 0)
        ::shutdown(peer->socket, SHUT_RDWR);
}

void Connections::makeRoomFor(const Peer* peer) {
    // When no peer of this address is waiting, none is closed for it and its count stays above the
    // limit.
    if (m_openFrom[peer->address] > m_limits.mostFromOneAddress) {
        const auto oldest = std::ranges::find(m_waiting, peer->address, &Peer::address);
        if (oldest != m_waiting.end())
            close(*oldest);
    }
    if (m_open > m_limits.most && !m_waiting.empty())
        close(m_waiting.front());
}

void Connections::watchDeadlines() {
    std::unique_lock lock(m_mutex);
    while (!m_isStopped) {
        const Clock::time_point now = Clock::now();
        const auto isOverdue = [&](const Peer* peer) { return peer->since + m_limits.requestDeadline <= now; };
        int closed = 0;
        // One deadline holds for all, so when the front is not overdue, none behind it is.
        while (closed < kClosedAtOnce && !m_waiting.empty() && isOverdue(m_waiting.front())) {
            close(m_waiting.front());
            ++closed;
        }
        if (closed == kClosedAtOnce) {
            // The thread serving the sockets must not wait for thousands that reach their deadline together.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
            continue;
        }
        // The wake-up time is computed before the sleep, so the front peer may be deleted
        // meanwhile; waking early only runs the loop again.
        if (m_waiting.empty())
            m_changed.wait(lock, [this] { return m_isStopped || !m_waiting.empty(); });
        else
            m_changed.wait_until(lock, m_waiting.front()->since + m_limits.requestDeadline);
    }
}

} // namespace pelio::server
