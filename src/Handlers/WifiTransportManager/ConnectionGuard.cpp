/*
 * Keeps one record for each open connection, with the stage that its request has reached and the
 * time when that stage began, and uses it to end or hurry what takes too long. The server's events
 * move the record from header to body to answer and back to header, with a wait for the app
 * possible before the answer. Deadlines take effect only when dropLate is called, so it has to run
 * regularly. One mutex covers the records and the stopping flag, and it is released before the
 * server's suspend or resume or a late callback is called.
 */
#include "Handlers/WifiTransportManager/ConnectionGuard.h"
#include "Handlers/WifiTransportManager/HttpLibrary.h"

#include <sys/socket.h>
#include <utility>
#include <vector>

namespace pelio {

namespace {

// Names are told apart regardless of case.
QByteArrayList lowered(QByteArrayList names) {
    for (QByteArray& name : names)
        name = name.toLower();
    return names;
}

} // namespace

ConnectionGuard::ConnectionGuard(QByteArrayList hosts) : m_hosts(lowered(std::move(hosts))) {}

bool ConnectionGuard::admits(const QByteArray& host, const QByteArray& origin) const {
    const QByteArray name = host.toLower();
    return m_hosts.contains(name) && (origin.isNull() || origin.toLower() == "http://" + name);
}

void ConnectionGuard::opened(MHD_Connection* connection, int socket) {
    const std::lock_guard lock(m_mutex);
    m_records[connection] = {.socket = socket, .since = Clock::uptime()};
}

void ConnectionGuard::closed(MHD_Connection* connection) {
    const std::lock_guard lock(m_mutex);
    m_records.erase(connection);
}

// Each stage starts with a fresh clock and byte count, so time left over from one is not carried
// into the next. A connection without a record is ignored.
void ConnectionGuard::enter(MHD_Connection* connection, Stage stage) {
    const std::lock_guard lock(m_mutex);
    if (const auto record = m_records.find(connection); record != m_records.end()) {
        record->second.stage = stage;
        record->second.since = Clock::uptime();
        record->second.bodyBytes = 0;
    }
}

void ConnectionGuard::headerArrived(MHD_Connection* connection) {
    enter(connection, Stage::Body);
}

void ConnectionGuard::bodyArrived(MHD_Connection* connection, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    if (const auto record = m_records.find(connection); record != m_records.end())
        record->second.bodyBytes += bytes;
}

void ConnectionGuard::answered(MHD_Connection* connection) {
    enter(connection, Stage::Answering);
}

// A connection kept open for another request is under the header deadline from here on, even while
// it is idle.
void ConnectionGuard::requestEnded(MHD_Connection* connection) {
    enter(connection, Stage::Header);
}

bool ConnectionGuard::suspend(MHD_Connection* connection, std::function<void()> late) {
    {
        const std::lock_guard lock(m_mutex);
        const auto record = m_records.find(connection);
        // The flag is read under the lock under which resumeAll sets it, so a request is either
        // among those woken there or refused here.
        if (m_isStopping || record == m_records.end())
            return false;
        record->second.stage = Stage::Waiting;
        record->second.since = Clock::uptime();
        record->second.late = std::move(late);
    }
    http().suspend(connection);
    return true;
}

// The server's own lock is taken outside ours: its thread may be waiting for ours while it holds its own.
void ConnectionGuard::resume(MHD_Connection* connection) {
    {
        const std::lock_guard lock(m_mutex);
        const auto record = m_records.find(connection);
        if (record == m_records.end() || record->second.stage != Stage::Waiting)
            return;
        record->second.stage = Stage::Answering;
        record->second.since = Clock::uptime();
        record->second.late = nullptr;
    }
    http().resume(connection);
}

void ConnectionGuard::resumeAll() {
    std::vector<MHD_Connection*> waiting;
    {
        const std::lock_guard lock(m_mutex);
        m_isStopping = true;
        for (auto& [connection, record] : m_records) {
            if (record.stage == Stage::Waiting) {
                record.stage = Stage::Answering;
                record.late = nullptr;
                waiting.push_back(connection);
            }
        }
    }
    for (MHD_Connection* connection : waiting)
        http().resume(connection);
}

bool ConnectionGuard::isLate(const Record& record, Duration now) {
    const Duration spent = now - record.since;
    switch (record.stage) {
    case Stage::Header:
        return spent > kHeaderTime;
    case Stage::Body:
        // At 15 s, which is 5 s past the grace, 4096 * 5000 / 1000 = 20480 bytes must have come;
        // with fewer the body is late.
        return spent > kBodyGrace && record.bodyBytes < kSlowestBodyRate * (spent - kBodyGrace).count() / 1000;
    case Stage::Waiting:
        return spent > kAppTime;
    case Stage::Answering:
        return spent > kAnswerTime;
    }
    return false;
}

void ConnectionGuard::dropLate() {
    const Duration now = Clock::uptime();
    std::vector<std::function<void()>> lateWaits;
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [connection, record] : m_records) {
            if (record.isCut || !isLate(record, now))
                continue;
            // The browser is not left without an answer for as long as the app takes; it is told where to ask.
            if (record.stage == Stage::Waiting) {
                // Taken out of the record so that it runs only once: the stage stays Waiting until
                // resume, and later passes find nothing to call.
                if (record.late)
                    lateWaits.push_back(std::exchange(record.late, nullptr));
                continue;
            }
            // The server closes the socket only after it has told us, so it is still its own here.
            ::shutdown(record.socket, SHUT_RDWR);
            // The record stays until closed is called; the flag keeps later passes from shutting
            // the socket down again.
            record.isCut = true;
        }
    }
    // Outside our lock, since letting the request go on takes it.
    for (const auto& late : lateWaits)
        late();
}

int ConnectionGuard::openConnections() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_records.size());
}

} // namespace pelio
