#pragma once

#include "server/Messages.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace pelio::server {

// A departure from the honest answer.
struct Script {
    static constexpr int kAlways = -1;

    // Sent in place of the endpoint's answer; the endpoint is then not asked.
    std::optional<Response> response;
    // Real time to wait before answering.
    std::chrono::milliseconds delay{0};
    // Announces the whole body, sends this many bytes of it and closes the connection.
    std::optional<qint64> cutAfter;
    // Sends this many bytes of the body and holds the rest until the request is released. Set from holdAfter().
    std::optional<qint64> holdAfter;
    // Sends the body one byte at a time, this much real time apart.
    std::optional<std::chrono::milliseconds> trickle;
    // For how many requests the script holds.
    int times = 1;
};

// What tests use to script the server and to see what it received. Patterns are those of Site::route().
// Safe on any thread.
class Stage {
public:
    // Scripts that match the same request take turns in the order given.
    void script(const QString& pattern, Script script);
    void clearScripts();

    // Matching requests are recorded, but not answered before release().
    void hold(const QString& pattern);
    // Matching replies send the first `bytes` of their body, and the rest only after release().
    void holdAfter(const QString& pattern, qint64 bytes);
    // Ends both kinds of hold.
    void release(const QString& pattern);

    // Oldest first.
    QList<Request> received(const QString& pattern = "*") const;
    void clearReceived();

    // For the server: whether to keep requests for received(), which is off at first.
    void setRecording(bool recording);
    // Records the request, waits out holds and delays, and gives the script for it. The request counts as under way
    // until handled() is called for it.
    Script admit(const Request& request);
    // The server has made its answer to a request that admit() let through.
    void handled(const Request& request);
    // Waits, at most `limit`, until no matching request is under way; whether none is.
    bool waitUntilHandled(const QString& pattern, std::chrono::milliseconds limit);
    // For a reply that holdAfter() stopped halfway: waits until its request is released. False when the server closed.
    bool waitForRestOfBody(const QString& path);
    // For a trickling reply: waits so long. False when the server closed.
    bool pause(std::chrono::milliseconds duration);
    // Ends all waiting, now and later.
    void close();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<std::pair<QString, Script>> m_scripts;
    QSet<QString> m_held;
    QHash<QString, qint64> m_heldAfter;
    QList<Request> m_received;
    QStringList m_underWay;
    bool m_isRecording = false;
    bool m_isClosed = false;
};

} // namespace pelio::server
