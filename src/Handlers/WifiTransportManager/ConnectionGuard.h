#pragma once

#include "Platform/System/Clock.h"

#include <QByteArrayList>

#include <functional>

#include <memory>
#include <mutex>
#include <unordered_map>

struct MHD_Connection;

namespace pelio {

// Holds the import server's connections to their time. Each stage of a request has its own deadline, counted from the
// start of the stage, so that a client cannot keep a connection by sending a byte now and then. A request that waits
// for the app to take its files is not cut at its deadline, but told to give its answer without them. Safe on any
// thread.
class ConnectionGuard : public std::enable_shared_from_this<ConnectionGuard> {
public:
    // For the whole header of a request, from the opening of the connection or the end of the request before.
    static constexpr Duration kHeaderTime = 10s;
    // A body may start slowly, but after this it must have come at least kSlowestBodyRate on average.
    static constexpr Duration kBodyGrace = 10s;
    static constexpr qint64 kSlowestBodyRate = 4096; // bytes per second
    // For taking the answer, which is at most the upload page.
    static constexpr Duration kAnswerTime = 30s;
    // For the app to deal with the files of an upload.
    static constexpr Duration kAppTime = 20s;

    // `hosts` are what a browser sends as Host ("name:port") when it was given the shown address, or found the server
    // under the name it is advertised by.
    explicit ConnectionGuard(QByteArrayList hosts);

    // Whether a request with these headers came by one of those names, and from no page but the one served there. A
    // page from elsewhere that the browser happens to show can post here too, and a name of the page's own choosing
    // can be made to resolve to this address; neither comes with a name that we gave.
    bool admits(const QByteArray& host, const QByteArray& origin) const;

    void opened(MHD_Connection* connection, int socket);
    void closed(MHD_Connection* connection);
    void headerArrived(MHD_Connection* connection);
    void bodyArrived(MHD_Connection* connection, qint64 bytes);
    void answered(MHD_Connection* connection);
    void requestEnded(MHD_Connection* connection);

    // Lets the request wait for the app, from inside the server's own call; `late` runs, once and on the thread that
    // calls dropLate, when the app has not let it go on in time. False once the server is stopping.
    bool suspend(MHD_Connection* connection, std::function<void()> late);
    // Does nothing for a connection that is not waiting.
    void resume(MHD_Connection* connection);
    // Before the server stops: every waiting request goes on, and none waits again.
    void resumeAll();

    // Cuts the connections whose time is up; the server then ends them as it does when a client leaves.
    void dropLate();
    int openConnections() const;

private:
    enum class Stage { Header, Body, Waiting, Answering };
    struct Record {
        int socket = -1;
        Stage stage = Stage::Header;
        Duration since{};
        qint64 bodyBytes = 0;
        bool isCut = false;
        std::function<void()> late; // while waiting
    };

    void enter(MHD_Connection* connection, Stage stage);
    static bool isLate(const Record& record, Duration now);

    const QByteArrayList m_hosts;
    mutable std::mutex m_mutex;
    std::unordered_map<MHD_Connection*, Record> m_records;
    bool m_isStopping = false;
};

} // namespace pelio
