/*
 * Lets one thread steer and watch how requests on other threads are answered. A request enters
 * through admit(), which records it, picks its script and blocks while it is held or delayed, and
 * it leaves through handled(). All state is guarded by m_mutex, and the waits share m_changed, so
 * a change that can end a wait must notify all waiters. close() is final and ends every wait.
 */
#include "server/Stage.h"

#include "server/Site.h"

namespace pelio::server {

void Stage::script(const QString& pattern, Script script) {
    const std::lock_guard lock(m_mutex);
    m_scripts.append({pattern, std::move(script)});
}

void Stage::clearScripts() {
    const std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

void Stage::hold(const QString& pattern) {
    const std::lock_guard lock(m_mutex);
    m_held.insert(pattern);
}

void Stage::holdAfter(const QString& pattern, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    // A negative count becomes 0, which holds the body from its first byte.
    m_heldAfter.insert(pattern, std::max<qint64>(bytes, 0));
}

void Stage::release(const QString& pattern) {
    const std::lock_guard lock(m_mutex);
    m_held.remove(pattern);
    m_heldAfter.remove(pattern);
    m_changed.notify_all();
}

QList<Request> Stage::received(const QString& pattern) const {
    const std::lock_guard lock(m_mutex);
    QList<Request> matching = m_received;
    matching.removeIf([&](const Request& request) { return !matchesPattern(pattern, request.path); });
    return matching;
}

void Stage::clearReceived() {
    const std::lock_guard lock(m_mutex);
    m_received.clear();
}

void Stage::setRecording(bool recording) {
    const std::lock_guard lock(m_mutex);
    m_isRecording = recording;
}

Script Stage::admit(const Request& request) {
    const auto matches = [&](const QString& pattern) { return matchesPattern(pattern, request.path); };

    std::unique_lock lock(m_mutex);
    // Recording comes before any waiting, so received() already shows a request that is still
    // held.
    if (m_isRecording)
        m_received.append(request);
    m_underWay.append(request.path);

    Script script;
    const auto next = std::ranges::find_if(m_scripts, matches, &std::pair<QString, Script>::first);
    if (next != m_scripts.end()) {
        script = next->second;
        // The copy is taken before counting down. With times at 2, the first request leaves 1 and
        // the second leaves 0, which removes the entry and lets the next matching script have its
        // turn. A kAlways entry stays and keeps later matches from being reached.
        if (script.times != Script::kAlways && --next->second.times <= 0)
            m_scripts.erase(next);
    }

    // A reply that is broken off or trickles anyway is not held.
    if (!script.cutAfter && !script.trickle) {
        for (const auto& [pattern, bytes] : m_heldAfter.asKeyValueRange())
            if (matches(pattern))
                script.holdAfter = bytes;
    }

    // Waiting gives up the mutex, so release() and close() can get in, and m_held is read afresh
    // at each wake-up.
    m_changed.wait(lock, [&] { return m_isClosed || std::none_of(m_held.cbegin(), m_held.cend(), matches); });
    // The delay starts only once the holds are over, and notifications other than closing do not
    // shorten it.
    if (script.delay.count() > 0)
        m_changed.wait_for(lock, script.delay, [&] { return m_isClosed; });

    // What was still waiting when the server stopped has no effect.
    if (m_isClosed)
        script.response = Response::error(503);
    return script;
}

void Stage::handled(const Request& request) {
    const std::lock_guard lock(m_mutex);
    // Two requests for one path are listed twice, so only one entry goes.
    m_underWay.removeOne(request.path);
    m_changed.notify_all();
}

bool Stage::waitUntilHandled(const QString& pattern, std::chrono::milliseconds limit) {
    const auto isUnderWay = [&] {
        return std::ranges::any_of(m_underWay, [&](const QString& path) { return matchesPattern(pattern, path); });
    };
    std::unique_lock lock(m_mutex);
    // Closing also ends the wait with true, even if requests are still under way.
    return m_changed.wait_for(lock, limit, [&] { return m_isClosed || !isUnderWay(); });
}

bool Stage::waitForRestOfBody(const QString& path) {
    const auto isHeld = [&] {
        return std::ranges::any_of(m_heldAfter.keys(),
                                   [&](const QString& pattern) { return matchesPattern(pattern, path); });
    };
    std::unique_lock lock(m_mutex);
    // When several patterns hold the same path, each of them must be released first.
    m_changed.wait(lock, [&] { return m_isClosed || !isHeld(); });
    return !m_isClosed;
}

bool Stage::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    // Running out the full time makes wait_for() false, hence the negation.
    return !m_changed.wait_for(lock, duration, [&] { return m_isClosed; });
}

void Stage::close() {
    const std::lock_guard lock(m_mutex);
    m_isClosed = true;
    m_changed.notify_all();
}

} // namespace pelio::server
