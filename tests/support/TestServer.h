#pragma once

#include "server/LocalServer.h"
#include "support/TestSupport.h"

#include <mutex>
#include <tuple>

namespace pelio::test {

// The local server inside the test's process, with the app's settings and request layer pointed at it:
//
//     TestServer server;
//     server.activateAs("1007");
//     server.fail("/iosapi/book/chapterlist");
//     ...
//     EXPECT_EQ(server.last("/iosapi/book/chapterlist").param("bookId"), "100");
//
// Its data lives in the test's scratch directory, so a server made in a later run of launches() remembers its users.
// A pattern is a path, or a prefix followed by "*".
class TestServer {
public:
    static constexpr int kAlways = server::Script::kAlways;

    TestServer();

    QString url(const QString& path = {});
    // Books, accounts, app information and routes. Do not hold on to it while waiting for the app.
    server::LockedSite site() { return m_server.site(); }
    // From now on connections are refused.
    void stop() { m_server.stop(); }

    // Activates the device unless it has a user, and lets half a second pass so that the new user's data is loaded.
    void activateAs(const QString& userId = "9001");
    // Gives the new account's user id: 20001 for the first.
    QString addAccount(const QString& phone, const QString& password, const QString& nickName = "读者");
    // Logs in to such an account, and waits like activateAs().
    void logIn(const QString& phone, const QString& password);
    // Sets a switch of the app information ("isRelease", "ischarge" ...) and has the app fetch it.
    void deliverSwitch(const QString& name, bool value);
    // The code in the last text message that the server has "sent" to the number; empty when there is none.
    QString securityCode(const QString& phone);

    void reply(const QString& pattern, const server::Response& response, int times = 1);
    void replyJson(const QString& pattern, const QJsonObject& object, int times = 1);
    void replyScrambled(const QString& pattern, const QJsonObject& object, int times = 1);
    void fail(const QString& pattern, int status = 500, int times = 1);
    // The honest answer, broken off after so many bytes.
    void cut(const QString& pattern, qint64 afterBytes = 0, int times = 1);
    // The honest answer, a byte at a time, `every` apart in real time.
    void trickle(const QString& pattern, std::chrono::milliseconds every, int times = 1) {
        script(pattern, {.trickle = every, .times = times});
    }
    void script(const QString& pattern, const server::Script& script) { m_server.stage().script(pattern, script); }
    void clearScripts() { m_server.stage().clearScripts(); }
    // Matching requests are recorded, but not answered before release().
    void hold(const QString& pattern) { m_server.stage().hold(pattern); }
    // Matching replies send the first bytes of their body, and the rest only after release().
    void holdAfter(const QString& pattern, qint64 bytes) { m_server.stage().holdAfter(pattern, bytes); }
    // Lets matching requests go, and waits (a while at most) until the server has made its answers to them, so that
    // what they change is there to be looked at.
    void release(const QString& pattern) {
        m_server.stage().release(pattern);
        std::ignore = m_server.stage().waitUntilHandled(pattern, std::chrono::seconds(10));
    }

    QList<server::Request> received(const QString& pattern = "*") { return m_server.stage().received(pattern); }
    int count(const QString& pattern = "*") { return static_cast<int>(received(pattern).size()); }
    // Fails the test when there is none.
    server::Request last(const QString& pattern);
    void clearReceived() { m_server.stage().clearReceived(); }

private:
    server::LocalServer m_server;
    // Written by the server's thread.
    struct Console {
        std::mutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Console> m_console = std::make_shared<Console>();
};

} // namespace pelio::test
