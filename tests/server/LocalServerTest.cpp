/*
 * Runs a server inside the test process and talks to it over loopback sockets, then compares its
 * replies with what its site has stored. A test sends a form through the fetch helper, or raw
 * bytes where headers, timing or connection reuse matter, and reads accounts, payments, comments
 * or partner balances back through the site handle. That handle must be let go before a request is
 * sent, so forms are built first and longer uses of it sit in blocks of their own. Time comes from
 * the shared Clock, which tests step forward to make stamps, waits and tokens expire.
 */
#include "server/LocalServer.h"
#include "server/OutsideTokens.h"
#include "server/ReaderText.h"
#include "server/ServerKeys.h"
#include "server/SignIn.h"

#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/User/PLVAccountRequest.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "support/CoreFlood.h"
#include "support/CoreSignedRequests.h"
#include "support/TestServer.h"

#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace pelio::test {
namespace {

using namespace server;

// The form decides the method: an empty one makes a GET, so an empty POST cannot be sent from
// here. JSON bodies travel through the same parameter.
HttpReply fetch(const QString& url, const QByteArray& form = {}) {
    HttpReply result;
    // The callback writes into a local by reference, so the reply has to arrive while settle()
    // runs, before the function returns. Without a reply the caller gets a default HttpReply.
    new HttpExchange({.url = url, .method = form.isEmpty() ? "GET" : "POST", .form = form},
                     [&](HttpReply reply) { result = reply; });
    settle();
    return result;
}

// Read from Clock rather than from the system, so stamps follow a test that has moved the time.
QString now() {
    return QString::number(Clock::secondsSinceEpoch());
}

// A login signed as the app signs it, from the device "phone" with the serial "serial".
QByteArray loginForm(Site& site, const QString& account, const QString& password) {
    // One stamp serves both the digest and the timestamp field; taking it twice could straddle a
    // second and break the signature.
    const QString stamp = now();
    const QString pwd = PLVAccountRequest::passwordDigest(password);
    // The digest covers the values in a fixed order with nothing between them: user id, device,
    // serial, account, password digest, type, the shared constant and the stamp. The first
    // literals join into "8000000phoneserial", so a change to a field below must be repeated here.
    const QString md5Key = md5Hex("8000000"
                                  "phone"
                                  "serial" +
                                  account + pwd + "1" + site.protocol().key("signAccount") + stamp);
    return formOf({{"user_id", "8000000"},
                   {"imei", "phone"},
                   {"sn", "serial"},
                   {"account", account},
                   {"pwd", pwd},
                   {"type", "1"},
                   {"timestamp", stamp},
                   {"md5_key", md5Key}});
}

// A body that is not JSON, or that has no numeric status, gives 0, which matches none of the codes
// the tests expect.
int jsonStatus(const HttpReply& reply) {
    return QJsonDocument::fromJson(reply.body).object().value("status").toInt();
}

// A raw request on a socket of its own; what came back before the server closed it, or before `limit`.
QByteArray exchange(quint16 port, const QByteArray& request, int limitMs = 5000) {
    // Unlike fetch, this sends the bytes exactly as given, so a test can announce a length without
    // sending the body, or set a cookie itself.
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(limitMs))
        return {};
    socket.write(request);
    QByteArray answer;
    // The limit applies to each wait, not to the whole exchange. A server that keeps the
    // connection open costs one full wait after its last byte, which is why a request that wants a
    // quick end asks for the connection to be closed.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(limitMs))
        answer += socket.readAll();
    // Bytes that came together with the close are still in the buffer after the loop has ended,
    // and are collected here.
    return answer + socket.readAll();
}

TEST(LocalServer, KeepsItsUsersAndPrefersItsLastPort) {
    quint16 port = 0;
    {
        // The later servers use the same data directory, so what this one stores is what they
        // find. The block ends its life and frees the port before the next one starts.
        LocalServer first(scratchPath("data"));
        ASSERT_TRUE(first.start());
        port = first.port();
        // The first device to ask gets 9001. The next server has to hand out 9002 to a new device
        // and still know this one.
        EXPECT_EQ(first.site()->accounts().visitorOf("phone").id, "9001");
        EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/api/appinfo").arg(port)).status, 200);
    }

    LocalServer second(scratchPath("data"));
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.port(), port);
    // The new device is asked about first: had the users been lost, "tablet" would have received
    // 9001 here.
    EXPECT_EQ(second.site()->accounts().visitorOf("tablet").id, "9002");
    EXPECT_EQ(second.site()->accounts().visitorOf("phone").id, "9001");

    LocalServer third(scratchPath("data"));
    // The second server is still running on that port. Asking for the port by number fails
    // outright, while start() without a number moves on to another one.
    EXPECT_FALSE(third.start(port));
    ASSERT_TRUE(third.start());
    EXPECT_NE(third.port(), port);
}

TEST(LocalServer, RefusesWhatItCannotTrust) {
    TestServer server;
    // One body carries the fields of all the endpoints below, with a stamp of 1 and zeros for both
    // kinds of signature, so the same text can be posted to every path in the list.
    const QByteArray forged = "imei=x&timestamp=1&key=0&md5_key=0&type=3&tptype=3&tpid=a&exit_uid=1";
    for (const char* path :
         {"/appapi/ppuser/ios/ppuser_app_getuserid.php", "/appapi/ppuser/ios/ppuser_app_imeisn2userid.php",
          "/appapi/login_server/ios/app_public_login_server.php", "/appapi/login_server/ios/app_login_out_server.php",
          "/appapi/ppuser/ios/ppuser_edit_info_server.php"})
        EXPECT_TRUE(fetch(server.url(path), forged).body.contains("102")) << path;
    // The form lists "a" as an encrypted parameter but sends its value as plain text, which is
    // answered as a bad request.
    EXPECT_EQ(fetch(server.url("/api/appinfo"), "reqEncryptParam=a&a=clear").status, 400);

    server.site()->serveFiles("/files/", "server/library");
    // A file that exists is fetched first, so that the 404 after it speaks of the path and not of
    // a directory that was not being served.
    EXPECT_EQ(fetch(server.url("/files/100/book.json")).status, 200);
    // The slashes are written as %2F so that the dots reach the server as they are, instead of
    // being resolved by the client before sending.
    EXPECT_EQ(fetch(server.url("/files/..%2F..%2Fconfig%2FAppConfigInfo.plist")).status, 404);

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", QUrl(server.url()).port());
    // Written by hand because the Host header must differ from the address connected to. The
    // connection comes from loopback, yet a foreign host name is enough for a 403.
    socket.write("GET /api/appinfo HTTP/1.1\r\nHost: rebound.test\r\n\r\n");
    ASSERT_TRUE(socket.waitForReadyRead());
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 403"));
}

TEST(LocalServer, OnlyTheAccountLoggedInOnTheDeviceChangesItsProfile) {
    TestServer server;
    const QString id = server.addAccount("13800138000", "abc123", "读者");
    const QString other = server.addAccount("13800138001", "abc123", "旁人");
    const QString stamp = now();
    // The key covers the stamp and the constant but no user, device or name. It is therefore valid
    // for every call below, and the refusals come from the check of who is logged in where.
    const QString key = md5Hex(server.site()->protocol().key("signAccount") + stamp);
    // Ties account, device and serial together. The three refused calls below each break one part
    // of it: another account, another device, another serial.
    server.site()->accounts().logIn("phone", id, "serial");

    const auto change = [&](const QString& device, const QString& userId, const QString& nickName,
                            const QString& serial = "serial") {
        const QUrlQuery form{{"imei", device}, {"sn", serial},     {"timestamp", stamp},
                             {"key", key},     {"userid", userId}, {"nickname", nickName}};
        const QByteArray body = fetch(server.url("/appapi/ppuser/ios/ppuser_edit_info_server.php"),
                                      form.toString(QUrl::FullyEncoded).toUtf8())
                                    .body;
        return QString::fromUtf8(body);
    };
    EXPECT_TRUE(change("phone", other, "小明").contains(R"(state="103")"));
    EXPECT_TRUE(change("tablet", id, "小明").contains(R"(state="103")"));
    EXPECT_TRUE(change("phone", id, "小明", "' OR '1'='1").contains(R"(state="103")")) << "the device's id is no proof";
    // A nickname of one letter is refused although the caller is the right one.
    EXPECT_FALSE(change("phone", id, "a").contains("修改成功"));
    // The spaces around the name are trimmed before it is kept, as the stored value shows.
    EXPECT_TRUE(change("phone", id, " 小明 ").contains("修改成功"));
    // The store is read as well as the replies, so a change that was refused in words but made all
    // the same would show.
    EXPECT_EQ(server.site()->accounts().find(id)->nickName, "小明");
    EXPECT_EQ(server.site()->accounts().find(other)->nickName, "旁人");
}

TEST(LocalServer, RefusesStampsOutsideTheWindow) {
    TestServer server;
    const qint64 current = Clock::secondsSinceEpoch();
    // Taken from the protocol, so the cases move with it. With a window of W seconds, a stamp W -
    // 5 away is accepted and one W + 5 away is refused, in the past and in the future alike. The
    // five seconds leave room for time that passes while the loop runs.
    const qint64 window = Protocol::kStampWindowSeconds;
    const struct {
        QString stamp;
        bool accepted;
    } cases[] = {{now(), true},
                 {QString::number(current - window + 5), true},
                 {QString::number(current + window - 5), true},
                 {QString::number(current - window - 5), false},
                 {QString::number(current + window + 5), false},
                 {QString::number(current - 365 * 24 * 3600), false},
                 {"abc", false},
                 {"", false}};
    for (const auto& each : cases) {
        // The key is computed correctly for every stamp, even for "abc" and the empty one, so the
        // stamp alone decides the outcome.
        const QString key = md5Hex(server.site()->protocol().key("signAccount") + each.stamp);
        const HttpReply reply = fetch(server.url("/appapi/ppuser/ios/ppuser_app_getuserid.php"),
                                      formOf({{"imei", "phone"}, {"timestamp", each.stamp}, {"key", key}}));
        EXPECT_EQ(reply.body.contains("UserInfo"), each.accepted) << each.stamp.toStdString();
    }

    // A request held back by a slow network still counts from when it arrived.
    const QString stamp = now();
    const QByteArray activation = formOf({{"imei", "held"},
                                          {"timestamp", stamp},
                                          {"key", md5Hex(server.site()->protocol().key("signAccount") + stamp)}});
    // The path is held before the request goes out; otherwise the server could answer it before
    // the clock has moved.
    server.hold("/appapi/ppuser/ios/ppuser_app_getuserid.php");
    // A socket of its own is used because fetch would wait for a reply that cannot come until the
    // path is released.
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", QUrl(server.url()).port());
    ASSERT_TRUE(socket.waitForConnected());
    socket.write("POST /appapi/ppuser/ios/ppuser_app_getuserid.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 QByteArray::number(activation.size()) + "\r\n\r\n" + activation);
    ASSERT_TRUE(socket.waitForBytesWritten());
    // Waits until the server has recorded the request. Moving the clock earlier would let it
    // arrive late and be refused for good reason. The device name "held" tells it from the
    // requests of the loop above.
    ASSERT_TRUE(waitWithoutTime([&] {
        return std::ranges::any_of(server.received("/appapi/ppuser/ios/ppuser_app_getuserid.php"),
                                   [](const Request& request) { return request.param("imei") == "held"; });
    }));
    // Now the stamp is older than the window by a minute. A server that checked it when answering
    // would refuse it; one that goes by the time of arrival accepts it.
    Clock::advance(std::chrono::seconds(window + 60));
    server.release("/appapi/ppuser/ios/ppuser_app_getuserid.php");
    QByteArray held;
    // The reply can come in pieces, and the connection may stay open after it, so reading stops at
    // the first closing tag rather than at the end of the stream.
    while (!held.contains("</") && socket.waitForReadyRead(5000))
        held += socket.readAll();
    EXPECT_TRUE(held.contains("UserInfo")) << held.toStdString();
    // Sent again now, it is stale.
    EXPECT_FALSE(
        fetch(server.url("/appapi/ppuser/ios/ppuser_app_getuserid.php"), activation).body.contains("UserInfo"));
}

TEST(LocalServer, ThrottlesPasswordGuessesPerAccount) {
    TestServer server;
    server.addAccount("13800138000", "right1");
    server.addAccount("13900139000", "other1");
    const QString login = server.url("/appapi/login_server/ios/app_public_login_server.php");
    const auto tryLogin = [&](const QString& account, const QString& password) {
        // The form is complete before fetch is called, so the site handle used to sign it has been
        // given up by the time the server needs the site.
        const QByteArray form = loginForm(*server.site(), account, password);
        return jsonStatus(fetch(login, form));
    };

    // The free failures are judged as ordinary wrong passwords and answered with 104. From the
    // next attempt on, 105 says that the account has to wait.
    for (int guess = 0; guess < LoginThrottle::kFreeFailures; ++guess)
        EXPECT_EQ(tryLogin("13800138000", QString("guess%1").arg(guess)), 104);
    // The attempts made during the wait are not judged, nor do they lengthen it: after this one
    // and the next, the first waiting time alone is enough for a password to be looked at again.
    EXPECT_EQ(tryLogin("13800138000", "guess9"), 105);
    EXPECT_EQ(tryLogin("13800138000", "right1"), 105) << "the right password waits like the others";
    EXPECT_EQ(tryLogin("13900139000", "other1"), 200) << "another account is not held up";

    step(std::chrono::seconds(LoginThrottle::kFirstWaitSeconds));
    // The wait is over, so this guess is judged, fails and starts a wait of twice the length. With
    // a first wait of F seconds, the right password is held back until 2F more have passed.
    EXPECT_EQ(tryLogin("13800138000", "guess10"), 104);
    EXPECT_EQ(tryLogin("13800138000", "right1"), 105) << "each failure after a wait doubles the next";
    step(std::chrono::seconds(2 * LoginThrottle::kFirstWaitSeconds));
    EXPECT_EQ(tryLogin("13800138000", "right1"), 200);
    // One failure right after a success leads to no wait, since the next login goes through at
    // once. The earlier failures no longer count.
    EXPECT_EQ(tryLogin("13800138000", "guess11"), 104) << "a success starts afresh";
    EXPECT_EQ(tryLogin("13800138000", "right1"), 200);
}

TEST(LocalServer, AnswersTheSessionOnlyToTheDeviceThatLoggedIn) {
    TestServer server;
    const QString id = server.addAccount("13800138000", "right1");
    const QByteArray login = loginForm(*server.site(), "13800138000", "right1");
    ASSERT_EQ(jsonStatus(fetch(server.url("/appapi/login_server/ios/app_public_login_server.php"), login)), 200);
    // The session is read from the store so that the replies below can be searched for its exact
    // text.
    const QString session = server.site()->accounts().sessionOf("phone");

    // Each look-up carries a valid signature and the right device name. What varies is the user id
    // and the serial.
    const auto lookUp = [&](const QString& userId, const QString& serial) {
        const QString stamp = now();
        const QByteArray form = formOf({{"user_id", userId},
                                        {"imei", "phone"},
                                        {"sn", serial},
                                        {"timestamp", stamp},
                                        {"key", md5Hex(server.site()->protocol().key("signAccount") + stamp)}});
        return QString::fromUtf8(fetch(server.url("/appapi/ppuser/ios/ppuser_app_imeisn2userid.php"), form).body);
    };
    const QString own = lookUp(id, "serial");
    EXPECT_TRUE(own.contains(R"(<Validate state="1")") && own.contains(session) && own.contains("13800138000"));
    // Three near misses: the right user without a serial, the right user with another serial, and
    // the visitor's id with the right serial. Each must be answered with state 0.
    for (const auto& [userId, serial] :
         {std::pair{id, QString()}, {id, QString("other")}, {QString("8000000"), QString("serial")}}) {
        const QString answer = lookUp(userId, serial);
        EXPECT_TRUE(answer.contains(R"(<Validate state="0")")) << answer.toStdString();
        // A refusal must not give away the session or the phone number in some other part of the
        // reply, so the whole text is searched.
        EXPECT_FALSE(answer.contains(session) || answer.contains("13800138000")) << answer.toStdString();
    }
}

TEST(LocalServer, BoundsBodiesAndIdleConnections) {
    LocalServer server(scratchPath("data"));
    // Shortened so that the silent socket at the end is closed well within the five seconds that
    // the test waits for it.
    server.setIdleTimeout(1s);
    ASSERT_TRUE(server.start());
    const QByteArray head = "POST /api/appinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n";

    // 32505856 bytes are 31 MiB. None of them is sent, so the 413 has to come from the header
    // alone.
    EXPECT_TRUE(exchange(server.port(), head + "Content-Length: 32505856\r\n\r\n").startsWith("HTTP/1.1 413"))
        << "an announced body that is too large is refused before it is read";

    // Sent in pieces without an announced length, it is cut off once it grows too large.
    QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    // Each piece is 1 MiB, announced in hexadecimal as 100000 as chunked encoding requires. Twelve
    // of them make 12 MiB, which no header tells the server in advance.
    const QByteArray piece(1024 * 1024, 'a');
    for (int count = 0; count < 12; ++count)
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    const QByteArray answer = exchange(server.port(), chunked + "0\r\n\r\n");
    // The server may close the connection while the body is still being written, in which case no
    // answer arrives at all. Hence the test asks only that it is not a success.
    EXPECT_FALSE(answer.startsWith("HTTP/1.1 200")) << answer.left(100).toStdString();

    // A socket that says nothing is closed; the server goes on answering.
    QTcpSocket idle;
    idle.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(idle.waitForConnected());
    EXPECT_TRUE(idle.waitForDisconnected(5000));
    // The connection limits of this server were tried just before; an ordinary request from a new
    // connection shows that nothing was left blocked.
    EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/api/appinfo").arg(server.port())).status, 200);
}

// A whole reply on the socket: its status, or 0 when none came.
int replyOn(QTcpSocket& socket) {
    QByteArray received;
    std::optional<WireReply> reply;
    // The bytes gathered so far are parsed anew after each read, until they hold a complete reply.
    // Unlike exchange, this does not wait for the server to close, so the same socket can carry
    // another request. Anything after the reply is dropped with the local buffer.
    while (!reply && socket.waitForReadyRead(5000))
        reply = wholeReplyIn(received += socket.readAll());
    return reply.value_or(WireReply()).status;
}

// No Connection header is sent, and HTTP/1.1 then keeps the connection open. The caller must have
// read the previous reply before asking again.
int ask(QTcpSocket& socket, const QByteArray& path) {
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return replyOn(socket);
}

std::unique_ptr<QTcpSocket> connectedTo(const LocalServer& server, const QString& from = "127.0.0.1") {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(from));
    socket->connectToHost("127.0.0.1", server.port());
    EXPECT_TRUE(socket->waitForConnected());
    return socket;
}

TEST(LocalServer, KeepsConnectionsAliveAndAnswersOthersWhileARequestIsHeld) {
    LocalServer server(scratchPath("data"));
    // The wait below relies on received(), so recording is turned on before any request arrives.
    server.stage().setRecording(true);
    ASSERT_TRUE(server.start());

    const auto kept = connectedTo(server);
    EXPECT_EQ(ask(*kept, "/api/appinfo"), 200);
    // Only this path is held; the requests for "/api/appinfo" below must pass it by, on an old
    // connection as well as on a new one.
    server.stage().hold("/held");
    const auto held = connectedTo(server);
    held->write("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(held->waitForBytesWritten());
    // Written bytes may not have been read by the server yet. Only after it has recorded the
    // request do the next checks prove anything about answering while one is held.
    ASSERT_TRUE(waitWithoutTime([&] { return !server.stage().received("/held").isEmpty(); }));
    EXPECT_EQ(ask(*kept, "/api/appinfo"), 200) << "the same connection again, while another request is held";
    // The temporary socket lives until the end of the full expression, long enough for ask to read
    // the reply, and is closed afterwards.
    EXPECT_EQ(ask(*connectedTo(server), "/api/appinfo"), 200);
    server.stage().release("/held");
    // No page exists at this path, so the released request gets a 404. What matters is that the
    // answer reaches the socket that waited for it.
    EXPECT_EQ(replyOn(*held), 404);
    EXPECT_EQ(ask(*held, "/api/appinfo"), 200) << "the connection of the held request is kept";
}

// With the connections at a limit, the one that has waited longest for a request is closed to make room, so that a
// reader's new connection is served whatever else holds connections open; past the limit of one address, the oldest
// of that address goes, and those of others stay.
TEST(LocalServer, MakesRoomByClosingTheConnectionThatWaitedLongest) {
    LocalServer server(scratchPath("data"));
    // Small numbers let ten sockets reach both limits: five from one address first, then eight in
    // all.
    server.setConnectionLimits({.most = 8, .mostFromOneAddress = 5});
    ASSERT_TRUE(server.start());
    // The close may have been noticed while another socket was being waited on. Waiting for a
    // disconnect on a socket that is already unconnected returns false, so the state is looked at
    // first.
    const auto isClosed = [](QTcpSocket& socket) {
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000);
    };

    std::vector<std::unique_ptr<QTcpSocket>> others;
    // These are opened first and so have waited longest. If the limit of one address were to look
    // at age alone, they would be the ones to go.
    for (int index = 0; index < 3; ++index)
        others.push_back(connectedTo(server, "127.0.0.2"));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // With three others open, the fifth of these brings the total to eight and the address to
    // five. The sixth pushes out idle[0] and the seventh idle[1], leaving three and five.
    for (int index = 0; index < 7; ++index)
        idle.push_back(connectedTo(server));
    EXPECT_TRUE(isClosed(*idle[0]));
    EXPECT_TRUE(isClosed(*idle[1]));
    // This request also makes others[0] the most recently served, so others[1] is now the one that
    // has waited longest.
    EXPECT_EQ(ask(*others[0], "/api/appinfo"), 200) << "another address keeps its connections";

    // Eight are open; the one that has waited longest of all goes, whatever its address.
    EXPECT_EQ(ask(*connectedTo(server, "127.0.0.2"), "/api/appinfo"), 200);
    // The new connection came from an address with three open, below its limit of five, so the
    // limit for the whole server applied and the longest wait decided.
    EXPECT_TRUE(isClosed(*others[1]));
    EXPECT_EQ(ask(*idle.back(), "/api/appinfo"), 200);
}

TEST(LocalServer, DownloadsHonourRanges) {
    const struct {
        const char* range;
        int status;
        const char* body;
    } cases[] = {{"", 200, "abcde"}, {"bytes=3-", 206, "de"}, {"bytes=1-99", 206, "bcde"}, {"bytes=5-", 416, ""}};
    for (const auto& each : cases) {
        // The response is built straight from a request, without a server. On the five bytes
        // "abcde", "bytes=3-" gives the indexes 3 and 4, "bytes=1-99" is clipped at the last byte,
        // and "bytes=5-" begins after index 4 and gets 416 with no body. No range gives the whole
        // file with 200.
        const Response response = Response::download({.headers = {{"range", each.range}}}, "abcde");
        EXPECT_EQ(response.status, each.status) << each.range;
        EXPECT_EQ(response.body, each.body) << each.range;
    }
}

TEST(LocalServer, AnswersItsOwnTextsInTheLanguageTheAppAsksFor) {
    const struct {
        const char* accepted;
        bool isEnglish;
    } cases[] = {{"", false},     {"zh-CN", false},          {"en", true},   {"en-GB,zh;q=0.8", true},
                 {"EN-us", true}, {"zh-CN,en;q=0.9", false}, {"eng", false}, {"en;q=0.5", true}};
    for (const auto& each : cases) {
        // The language named first decides: English listed second, even with a weight of 0.9, does
        // not count. Upper and lower case are equal, a region or weight may follow, and "eng" is
        // not taken for "en".
        const Request request{.headers = {{"accept-language", each.accepted}}};
        EXPECT_EQ(request.readsEnglish(), each.isEnglish) << each.accepted;
    }

    // The app names its own language, whatever the system's is.
    TestServer server;
    // The order matters: the loop leaves the app in English, which the message checked after it
    // depends on.
    for (const auto& [language, name] : {std::pair{Language::Chinese, "梧桐巷钟表铺"},
                                         std::pair{Language::English, "The Clock Shop on Plane Tree Lane"}}) {
        setLanguage(language);
        const HttpReply reply = fetch(server.url("/store/data/book?id=300"));
        EXPECT_EQ(QJsonDocument::fromJson(reply.body)["book"]["name"].toString(), name);
    }
    // The messages that the account screens show as they come.
    const QByteArray wrongPassword = loginForm(*server.site(), "13800138000", "wrong1");
    const HttpReply refused = fetch(server.url("/appapi/login_server/ios/app_public_login_server.php"), wrongPassword);
    EXPECT_EQ(QJsonDocument::fromJson(refused.body)["message"].toString(), "Wrong account or password");
}

TEST(ServerLibrary, TheSamplesAreWhole) {
    TestServer server;
    // The books are copied out of the site, so the loop can fetch covers without holding the site
    // while the server answers.
    const std::deque<Book> books = server.site()->library().books();
    ASSERT_EQ(books.size(), 7u);
    for (const Book& book : books) {
        const QString cover = server.site()->coverUrl(book);
        // The cover is fetched over HTTP and decoded, which catches a picture that is missing as
        // well as one that is damaged.
        EXPECT_FALSE(QImage::fromData(fetch(cover).body).isNull()) << cover.toStdString();
        EXPECT_TRUE(book.chapters.size() >= 3 && book.updateTime > 0 && !book.description.isEmpty());
        // What an English reader reads of it before opening it is English too.
        const Book english = book.forReader(true);
        // Matches a single Chinese character anywhere in a text. It is static so that the pattern
        // is compiled once and not for every book.
        static const QRegularExpression chinese("\\p{Han}");
        for (const QString& words :
             QStringList{english.name, english.author, english.category, english.description} + english.tags)
            EXPECT_FALSE(words.contains(chinese)) << words.toStdString();
    }

    // Both ends are compared in one string: "1001" followed by "1010".
    EXPECT_EQ(books[0].chapters.first().id + books[0].chapters.last().id, "10011010");
    EXPECT_EQ(books[1].volumes.size(), 2);
    // The line between free and paid chapters runs between these two. Other tests buy chapter 3004
    // and rely on its being paid.
    EXPECT_TRUE(!books[2].chapter("3003")->isPaid && books[2].chapter("3004")->isPaid);

    // The serial is priced by the length of each chapter.
    QSet<double> prices;
    // Free chapters all count as 0 and take up one entry of the set. More than three entries
    // therefore mean at least three different prices among the paid ones.
    for (const Chapter& chapter : books[6].chapters)
        prices.insert(chapter.isPaid ? chapter.price : 0);
    EXPECT_EQ(books[6].chapters.size(), 14);
    EXPECT_GT(prices.size(), 3);
}

TEST(ServerLibrary, TextFilesBecomeBooks) {
    const auto put = [](const QString& name, const QByteArray& text) {
        writeFileAtomically(scratchPath("books/" + name), text);
    };
    // The first two headings have no text under them, as in a table of contents, and are expected
    // to vanish: one volume and two chapters remain. The indented sentence that begins like a
    // heading stays text, the blank line is dropped, and "第2章" with an Arabic digit opens the
    // second chapter.
    put("a.txt",
        "第一卷 春\r\n第一章 目录\r\n第一卷 春\r\n第一章 雨\r\n　　第二章写到这里。\r\n\r\n末行\r\n第2章\r\n完");
    // Given as raw bytes so that the encoding of this source file plays no part. The loader is not
    // told the encoding and has to find it out.
    put("b.txt", QByteArray::fromHex("b5dad2bbd5c20ac4e3bac3"));
    // A text without headings, 16 characters a line and 48000 in all, which the loader has to
    // divide by itself.
    put("c.txt", QByteArray("A line of text.\n").repeated(3000));
    put("d.txt", "");

    Library library;
    // Four files are written but three books come out: the empty one makes none. The books are
    // then expected in the order of the file names.
    ASSERT_EQ(library.loadTextFiles(scratchPath("books")), 3);
    const Book& headed = library.books()[0];
    ASSERT_EQ(headed.chapters.size(), 2);
    EXPECT_EQ(headed.volumes.size(), 1);
    EXPECT_EQ(headed.chapters[0].name, "第一章 雨");
    // The indent, the blank line and the carriage returns are gone, and a single line feed is left
    // between the two paragraphs.
    EXPECT_EQ(headed.chapters[0].text, "第二章写到这里。\n末行");
    EXPECT_EQ(library.books()[1].chapters[0].text, "你好") << "GB18030";
    EXPECT_EQ(library.books()[2].chapters.size(), 3);
    // Each of the three parts loses the line break at its end, so 48000 becomes 47997. Anything
    // else lost at a cut would show here.
    EXPECT_EQ(library.books()[2].wordCount(), 3000 * 16 - 3);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(ServerPayments, AnOutsidePaymentIsCreditedOnceWhenItsScriptSays) {
    using Credit = server::Payments::OutsideCredit;
    TestServer server;
    // The handle can be kept for the whole test because no request is sent over HTTP in it.
    auto site = server.site();
    server::Payments& payments = site->payments();
    // Later balances are measured from this one, so the test does not depend on what a new wallet
    // starts with.
    const qint64 start = payments.balanceOf("7");

    const QString order = payments.createOutsideOrder("7", "6", 600);
    // The return value tells whether the order is known, not whether money was added, which is why
    // the second report of a known order below is true as well.
    EXPECT_FALSE(payments.reportOutsidePayment("no such order"));
    EXPECT_TRUE(payments.reportOutsidePayment(order));
    EXPECT_TRUE(payments.reportOutsidePayment(order)) << "a second report is no second payment";
    // Two reports were made and the amount was added once: 600 more than at the start, not 1200.
    EXPECT_EQ(payments.balanceOf("7"), start + 600);

    // From here on a reported payment reaches the balance only after it has been read a number of
    // times. The earlier order is already credited and stays so.
    payments.setOutsideCredit({.when = Credit::When::Late, .afterReads = 2});
    const QString late = payments.createOutsideOrder("7", "6", 600);
    payments.reportOutsidePayment(late);
    payments.balanceRead("7");
    // One read is not enough when the script asks for two.
    EXPECT_EQ(payments.balanceOf("7"), start + 600);
    payments.balanceRead("7");
    payments.balanceRead("7");
    // After three reads the amount is there, and there once. Which of the last two reads brought
    // it is left open by the test.
    EXPECT_EQ(payments.balanceOf("7"), start + 1200);

    payments.setOutsideCredit({.when = Credit::When::Never});
    // The order is reported as before, but under this script neither the report nor a read moves
    // the balance.
    payments.reportOutsidePayment(payments.createOutsideOrder("7", "6", 600));
    payments.balanceRead("7");
    EXPECT_EQ(payments.balanceOf("7"), start + 1200);
}

// Receipts and outside orders are sealed with keys of the server's own settings, never with one of its code, and a
// receipt sealed with any other key is refused.
TEST(ServerPayments, SealsWithTheKeysOfItsOwnSettings) {
    TestServer server;
    server::Payments& payments = server.site()->payments();
    // The keys are looked up by name, and a key that is absent or shorter than 16 bytes fails the
    // test.
    for (const char* name : {"storeReceiptKey", "paymentServicesKey", "partnerHandOffKey", "outsideAccountKey"})
        EXPECT_GE(serverKey(name).size(), 16) << name;
    // Works out the expected seal independently of the payments code: HMAC with SHA-256, written
    // in hexadecimal.
    const auto sealOf = [](const QByteArray& content, const QByteArray& key) {
        return QMessageAuthenticationCode::hash(content, key, QCryptographicHash::Sha256).toHex();
    };
    const QByteArray receipt = payments.charge("settings-1", "com.pelio.beans.6", "6");
    // A receipt is the content in Base64, a dot, and the seal. Base64 has no dot in its alphabet,
    // so the first one is the separator.
    const qsizetype dot = receipt.indexOf('.');
    const QByteArray content = QByteArray::fromBase64(receipt.left(dot));
    // The seal is made over the decoded content, not over its Base64 form.
    EXPECT_EQ(receipt.mid(dot + 1), sealOf(content, serverKey("storeReceiptKey")));
    EXPECT_TRUE(payments.verify(receipt));
    // The content and the shape of the receipt are untouched here, and the seal is a proper one.
    // The key is all that differs.
    EXPECT_FALSE(payments.verify(receipt.left(dot + 1) + sealOf(content, "another key")));
    EXPECT_EQ(payments.outsideOrderSeal("prepayId=1").toLatin1(),
              sealOf("prepayId=1", serverKey("paymentServicesKey")));
}

TEST(ServerSignIn, EveryRechargeBringsMagicWaterUntilTheMonthsShareIsBought) {
    const QDate day(2026, 11, 10);
    // The clock is put on the day that the pages are asked for, before the server exists, so that
    // the recharges below fall in the same month.
    Clock::setNow(QDateTime(day, QTime(12, 0)));
    TestServer server;
    server::Payments& payments = server.site()->payments();
    server::SignInMonths months(server.site()->store());
    // The day is handed over by the caller, so the page of a month can be asked for without moving
    // the clock. The count arrives as a string.
    const auto magicWater = [&](const QDate& today) {
        return months.page("7", today, 0)["userInfo"].toObject()["waterNum"].toString();
    };
    EXPECT_EQ(magicWater(day), "1");

    // A negative credit stands for spending. It changes the wallet as a recharge does, but must
    // not count as one.
    payments.credit("7", -100);
    EXPECT_EQ(magicWater(day), "1") << "spending brings none";
    // Makes one recharge more than the month's share. With a share of 3 the count climbs from 1 to
    // 4, and the fourth recharge adds nothing.
    for (int recharge = 1; recharge <= server::SignInMonths::kBuyableMagicWater + 1; ++recharge)
        payments.reportOutsidePayment(payments.createOutsideOrder("7", "6", 600));
    EXPECT_EQ(magicWater(day), "4");
    EXPECT_EQ(months.remainingPurchases("7", day), 0);
    // The share belongs to a month: the next one has it in full, whatever was used up in this one.
    EXPECT_EQ(months.remainingPurchases("7", day.addMonths(1)), server::SignInMonths::kBuyableMagicWater);
}

// --- Callers who try what they may not ---

// The account constant and a fresh stamp, as the account requests sign themselves.
QList<std::pair<QString, QString>> accountKey(TestServer& server) {
    // No other field enters the key, so callers can append theirs to this list without signing
    // again.
    const QString stamp = now();
    return {{"timestamp", stamp}, {"key", md5Hex(server.site()->protocol().key("signAccount") + stamp)}};
}

TEST(HostileCaller, AReceiptForAUserWhoDoesNotExistCreditsNothingAndStaysGood) {
    TestServer server;
    const QString asker = "20001";
    addReader(*server.site(), asker);
    // The asker signs the request, while the receipt inside it names the payer, who may be
    // somebody else. The transaction "t-1" is the same in every call, which is what makes the
    // second check meaningful.
    const auto check = [&](const QString& payer) {
        const Request request = receiptCheckRequest(*server.site(), asker, "t-1", "com.pelio.beans.6", payer);
        return jsonStatus(
            fetch(server.url("/api/ios/iap?method=orderCreate"), formOf({{"data", request.form.value("data")}})));
    };
    // Here 20002 is the status of the refusal, not a user.
    EXPECT_EQ(check("424242"), 20002);
    // A refused receipt must not be entered as credited; if it were, the same transaction could
    // not be redeemed below.
    EXPECT_EQ(server.site()->payments().creditedCount(), 0);
    // Looks into the store itself, where an entry made by the way would be found.
    EXPECT_TRUE(server.site()->store().get("wallets", "424242").isEmpty()) << "no wallet for nobody";
    EXPECT_EQ(server.site()->payments().balanceOf(asker), Payments::kStartingHundredths);

    EXPECT_EQ(check(asker), 200) << "the receipt kept by the app is still good for its payer";
    // Balances are kept in hundredths: the product brings 600, so 60000 is added to the starting
    // amount. The sum would differ if the first attempt had counted too.
    EXPECT_EQ(server.site()->payments().balanceOf(asker), Payments::kStartingHundredths + 600 * 100);
}

TEST(HostileCaller, WhatAReaderBoughtIsToldAndGivenOnlyToTheirDevice) {
    TestServer server;
    const QString buyer = "20001";
    QString address;
    {
        // Inside this block requests are handed to the site directly, so the handle can be kept.
        // The block ends before the package is fetched over HTTP.
        auto site = server.site();
        addReader(*site, buyer);
        addReader(*site, "20002");
        site->purchases().addBook(buyer, "400");
        const QJsonObject given = replyOf(*site, site->handle(packageAddressRequest(*site, buyer, "400", "2")));
        address = given["data"].toObject()["url"].toString();
        // The second reader exists and asks correctly for themselves, but has not bought the book.
        // The refusal therefore concerns the purchase and not the caller.
        EXPECT_EQ(replyOf(*site, site->handle(packageAddressRequest(*site, "20002", "400", "2")))["state"], 403);

        // The catalogue says what was bought to the buyer's device, and to a stranger who names the buyer, nothing.
        const auto bought = [&](const QString& device) {
            const QJsonObject data =
                replyOf(*site, site->handle(catalogueRequest(*site, buyer, "400", device)))["data"].toObject();
            // The first entry stands for the book and the rest for its chapters in order, with "-"
            // where nothing was bought. Searching the list for "book" or "bought" is then enough.
            QStringList flags{data["isBuy"].toBool() ? "book" : "-"};
            for (const QJsonValue volume : data["chapterList"].toArray())
                for (const QJsonValue chapter : volume["volumeList"].toArray())
                    flags.append(chapter["isBuy"].toBool() ? "bought" : "-");
            return flags;
        };
        EXPECT_TRUE(bought({}).contains("book"));
        EXPECT_TRUE(bought({}).contains("bought"));
        // The request still names the buyer as its user. The other device is the whole difference
        // from the two calls before.
        EXPECT_FALSE(bought("device-20002").contains("book"));
        EXPECT_FALSE(bought("device-20002").contains("bought"));

        // An app without a user asks without an id and is told the book as nobody's; an id sent in the clear is
        // refused, as is a request that leaves its book in the clear.
        const auto catalogueAs = [&](server::Fields fields, const QStringList& scrambled) {
            // Adds the device and the book to whatever the caller passes. The second argument says
            // which fields travel scrambled, so a field left out of it goes in the clear.
            fields.insert("imei", "device-20002");
            fields.insert("bookId", "400");
            return replyOf(*site,
                           site->handle(signedRequest(*site, "/iosapi/book/chapterlist", fields,
                                                      {"bookId", "timestamp", "user_id"}, "signCatalog", scrambled)));
        };
        const QJsonObject nobodys = catalogueAs({}, {"bookId", "timestamp"});
        EXPECT_EQ(nobodys["state"], 200);
        EXPECT_EQ(nobodys["data"]["bookId"], "400");
        EXPECT_FALSE(nobodys["data"]["isBuy"].toBool());
        // An empty user id in the clear is the same as none at all, so it passes; with a real id
        // in its place the next request is refused.
        EXPECT_EQ(catalogueAs({{"user_id", ""}}, {"bookId", "timestamp"})["state"], 200);
        EXPECT_NE(catalogueAs({{"user_id", buyer}}, {"bookId", "timestamp"})["state"], 200);
        EXPECT_NE(catalogueAs({}, {"timestamp"})["state"], 200);
    }
    ASSERT_TRUE(address.endsWith(".zip")) << address.toStdString();
    const HttpReply package = fetch(address);
    EXPECT_EQ(package.status, 200);
    // A zip archive starts with the letters PK.
    EXPECT_TRUE(package.body.startsWith("PK"));

    // Whoever knows the buyer's id can name the package, but not seal it; nor does a seal fit another name.
    const QString unsealed = address.left(address.lastIndexOf(u'_')) + ".zip";
    // The seal is the part from the last underscore on, ending included, so it can be hung on
    // another name.
    const QString seal = address.mid(address.lastIndexOf(u'_'));
    // Four altered names: no seal, a seal of 32 zeros, the buyer's seal on the name of user 20002,
    // and the original with another value in the field that held 2. Taking off four characters
    // removes ".zip" so that something can be put before it.
    for (const QString& forged :
         {unsealed, unsealed.chopped(4) + "_" + QString(32, u'0') + ".zip",
          QString(unsealed).replace("_20001_", "_20002_").chopped(4) + seal, QString(address).replace("_2_", "_1_")})
        EXPECT_EQ(fetch(forged).status, 404) << forged.toStdString();
}

// The request as the app sends it: what it lists as scrambled goes scrambled, and so does the whole reply.
QJsonObject sentOverHttp(TestServer& server, const Request& request) {
    // Made before it is sent, since the site must not be held while the server answers.
    const QByteArray form = wireFormOf(*server.site(), request);
    // The path is served over the wire, with no site handle held at this point.
    const QByteArray body = fetch(server.url(request.path), form).body;
    // The site is taken again, now that the answer is in, to turn the scrambled body back into
    // JSON.
    return replyOf(*server.site(), Response::bytes(body));
}

// What a device that names the reader's id and device, but not the serial of their login, can do with their money
// and their private pages: nothing.
TEST(HostileCaller, MoneyAndPrivatePagesNeedTheSerialOfTheReadersLogin) {
    TestServer server;
    const QString reader = "20001";
    const QString device = "device-" + reader;
    {
        // The handle is let go at the end of the block, since everything that follows goes over
        // HTTP.
        auto site = server.site();
        addReader(*site, reader);
        site->accounts().logIn(device, reader, "serial-of-the-login");
    }
    const auto withSerial = [&](Request request, const QString& serial) {
        // The serial is put in after the request was signed. The purchase with the right serial
        // still succeeds, so the signature does not cover it and a refusal is due to the serial
        // itself.
        request.params.insert("sn", serial);
        return request;
    };
    // Made before it is sent: the site is not to be held while the server answers.
    const auto buy = [&](const QString& serial) {
        const Request request = withSerial(buyRequest(*server.site(), reader, "300", "3004", "5"), serial);
        return sentOverHttp(server, request);
    };
    const auto signInPage = [&](const QString& serial) {
        // Signed over the stamp and the user id, and sent scrambled. Device and serial go along
        // outside the signature.
        const Request page =
            signedRequest(*server.site(), "/api/signv2/page", {{"user_id", reader}, {"imei", device}, {"sn", serial}},
                          {"timestamp", "user_id"}, "signSignIn", {"user_id", "timestamp", "sign"});
        return sentOverHttp(server, page)["state"].toInt();
    };
    const auto page = [&](const QString& path, const QString& serial) {
        // These pages are plain GET requests without a signature and answer with an HTTP status,
        // 403 where the scrambled calls put 304 into their state.
        QUrlQuery query{{"user_id", reader}, {"imei", device}, {"sn", serial}};
        return fetch(server.url(path + "?" + query.toString(QUrl::FullyEncoded))).status;
    };

    // A missing serial, one made of quotation marks and a condition, and a plausible one that
    // belongs to someone else are treated alike.
    for (const QString& serial : {QString(), QString("' OR '1'='1"), QString("serial-of-another")}) {
        EXPECT_EQ(buy(serial)["state"], 304) << serial.toStdString();
        EXPECT_EQ(signInPage(serial), 304) << "the watered days and magic water are the reader's own";
        for (const char* path : {"/user/data/billing", "/user/data/purchases", "/user/data/coupons"})
            EXPECT_EQ(page(path, serial), 403) << path;
    }
    EXPECT_EQ(server.site()->payments().balanceOf(reader), Payments::kStartingHundredths) << "nothing was spent";

    // The same calls with the right serial succeed, which shows that the refusals above were not
    // caused by the way the requests are built.
    EXPECT_EQ(buy("serial-of-the-login")["state"], 200);
    EXPECT_EQ(signInPage("serial-of-the-login"), 200);
    EXPECT_EQ(page("/user/data/billing", "serial-of-the-login"), 200);

    // A visitor's wallet is held to the serial that the device activated with.
    QList<std::pair<QString, QString>> activation = accountKey(server);
    // A device without an account activates with its serial and receives a visitor's id, which is
    // the user whose wallet is asked for below.
    activation += {{"imei", "visiting"}, {"sn", "serial-of-the-visitor"}};
    const HttpReply activated = fetch(server.url("/appapi/ppuser/ios/ppuser_app_getuserid.php"), formOf(activation));
    // The new id is picked out of the XML attribute. If activation failed the match is empty, and
    // the next check stops the test.
    const QString visitor = QRegularExpression("userId=\"(\\d+)\"").match(activated.body).captured(1);
    ASSERT_FALSE(visitor.isEmpty()) << activated.body.toStdString();
    const auto visitorsBill = [&](const QString& serial) {
        QUrlQuery query{{"user_id", visitor}, {"imei", "visiting"}, {"sn", serial}};
        return fetch(server.url("/user/data/billing?" + query.toString(QUrl::FullyEncoded))).status;
    };
    EXPECT_EQ(visitorsBill("' OR '1'='1"), 403);
    EXPECT_EQ(visitorsBill("serial-of-the-visitor"), 200);

    // The bought chapter's file is whole only at the address sealed for its buyer, which the catalogue gives to the
    // buyer's device; the id, the device and the shipped constant that the app signs with make no seal.
    const QJsonObject catalogue = [&] {
        // Calling the lambda on the spot confines the handle to it, so the site is free again
        // before the file is fetched.
        auto site = server.site();
        return replyOf(*site, site->handle(withSerial(catalogueRequest(*site, reader, "300"), "serial-of-the-login")));
    }();
    const QString seal = catalogue["data"]["contentSeal"].toString();
    ASSERT_FALSE(seal.isEmpty());
    {
        auto site = server.site();
        // The other device still receives a catalogue, but one that leaves out the seal.
        EXPECT_FALSE(replyOf(*site, site->handle(catalogueRequest(*site, reader, "300", "device-20002")))["data"]
                         .toObject()
                         .contains("contentSeal"));
    }
    // The name of the file continues with the book, the chapter and further fields. The address
    // itself can be put together by anyone who has seen the catalogue.
    const QString file = catalogue["data"]["contentUrl"].toString() + "_300_3004_0_1_0.xml";
    const auto isWhole = [&](const QList<std::pair<QString, QString>>& fields) {
        QUrlQuery query;
        for (const auto& [name, value] : fields)
            query.addQueryItem(name, value);
        const HttpReply reply = fetch(file + "?" + query.toString(QUrl::FullyEncoded));
        // A missing or wrong seal is not an error to the server: the reply is 200 all the same,
        // and the mark in the body tells a preview from the whole chapter.
        EXPECT_EQ(reply.status, 200);
        return !reply.body.contains("preview=\"1\"");
    };
    const QString stamp = now();
    // The string starts with book 300 and chapter 3004 run together, then the stamp, the reader
    // and the constant. The signature is right, and still yields no more than a preview.
    const QString appSign = md5Hex("3003004" + stamp + reader + server.site()->protocol().key("signCatalog"));
    const QList<std::pair<QString, QString>> signedByAnyone{{"bookId", "300"},    {"chapterId", "3004"},
                                                            {"timestamp", stamp}, {"user_id", reader},
                                                            {"imei", device},     {"sign", appSign}};
    EXPECT_FALSE(isWhole(signedByAnyone));
    EXPECT_FALSE(isWhole({{"user_id", reader}, {"seal", QString(seal.size(), u'0')}}));
    // The seal is genuine but comes with another user's id. It holds for its buyer alone.
    EXPECT_FALSE(isWhole({{"user_id", "20002"}, {"seal", seal}}));
    // The request that gave a preview above is repeated with the seal added, and nothing else is
    // changed.
    EXPECT_TRUE(isWhole(signedByAnyone + QList<std::pair<QString, QString>>{{"seal", seal}}));
}

// The partner's token spends the reader's partner balance. Knowing the reader's id, and everything that ships with the
// app, gets nobody a token; an old token that was the same on every installation is good no more.
TEST(HostileCaller, OnlyTheReadersDeviceGetsTheirPartnerToken) {
    TestServer server;
    const QString reader = "20001";
    const QString device = "device-" + reader;
    QString partnerUser;
    {
        auto site = server.site();
        addReader(*site, reader);
        site->accounts().logIn(device, reader, "serial-of-the-login");
        // The partner knows the reader under a name of its own, which the old token and the
        // balance are tied to.
        partnerUser = site->partner().partnerUserOf(reader);
        // In hundredths, shown as "5.00" further down.
        site->partner().setBalance(partnerUser, 500);
        // The token of a binding kept the old way, which anyone could compute.
        site->store().put("partnerTokens", "pt" + md5Hex("token|" + partnerUser).left(22), {{"user", partnerUser}});
    }
    // Made without the server's help: it stands for what is known to anyone who has the app.
    const Protocol protocol;
    // Tries the first way to a token, through the app's own account service. A refusal has no
    // access_token in it and so comes out as an empty string.
    const auto bind = [&](const QList<std::pair<QString, QString>>& proof) {
        QUrlQuery query;
        for (const auto& [name, value] : proof)
            query.addQueryItem(name, value);
        const QString path = "/appapi/ppuser/ios/ppuser_app_bind_migu.php?" + query.toString(QUrl::FullyEncoded);
        return QJsonDocument::fromJson(fetch(server.url(path)).body)["access_token"].toString();
    };
    const QString partnerRoot = [&] { return server.site()->partnerUrl(); }();
    // Tries the second way, at the partner's own address. The form is correctly made for the
    // partner's user, and the proof is added to it unaltered.
    const auto partnerToken = [&](const QList<std::pair<QString, QString>>& proof) {
        return QJsonDocument::fromJson(
                   fetch(partnerRoot + "/sso/token4sdk", formOf(partnerTokenForm(protocol, partnerUser) + proof))
                       .body)["access_token"]
            .toString();
    };
    // Ordered by how much is known: the id, then the device, then a false serial. The last entry
    // has a genuine device and serial but asks for another user.
    const QList<QList<std::pair<QString, QString>>> stolen{
        {{"user_id", reader}},
        {{"user_id", reader}, {"imei", device}},
        {{"user_id", reader}, {"imei", device}, {"sn", "' OR '1'='1"}},
        {{"user_id", "20002"}, {"imei", device}, {"sn", "serial-of-the-login"}},
    };
    for (const auto& proof : stolen) {
        EXPECT_TRUE(bind(proof).isEmpty()) << proof.size();
        EXPECT_TRUE(partnerToken(proof).isEmpty()) << proof.size();
    }

    // The old token buys nothing and shows nothing.
    const QString oldToken = "pt" + md5Hex("token|" + partnerUser).left(22);
    EXPECT_EQ(
        QJsonDocument::fromJson(fetch(server.url("/iosapi/tivlar/space"), formOf({{"token", oldToken}})).body)["state"],
        "10004");
    const QUrl partner(partnerRoot);
    // Sent as raw bytes to set the cookie and to see the redirect itself. Asking for the
    // connection to be closed spares exchange its wait for more data.
    const QByteArray purchase =
        "GET /r/u/purchase?bid=m100&cid=1002&n=20 HTTP/1.1\r\nHost: localhost\r\nCookie: psession=" +
        oldToken.toLatin1() + "\r\nConnection: close\r\n\r\n";
    // A redirect takes the place of the purchase, and the balance of 500 is looked up afterwards
    // to show that nothing was taken.
    EXPECT_TRUE(exchange(static_cast<quint16>(partner.port()), purchase).startsWith("HTTP/1.1 302"));
    EXPECT_EQ(server.site()->partner().balance(partnerUser), 500);

    // The reader's device gets a new random token on either road, which ends in time; the binding stays the reader's.
    const QList<std::pair<QString, QString>> proof{
        {"user_id", reader}, {"imei", device}, {"sn", "serial-of-the-login"}};
    const QString own = bind(proof);
    const QString fromPartner = partnerToken(proof);
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(fromPartner.isEmpty());
    // Both tokens belong to the same reader at the same time, and issuing the second does not end
    // the first: the first is used right below.
    EXPECT_NE(own, fromPartner);
    EXPECT_NE(own, oldToken);
    EXPECT_EQ(QJsonDocument::fromJson(
                  fetch(server.url("/iosapi/tivlar/space"), formOf({{"token", own}})).body)["ticketBalance"],
              "5.00");
    // Steps by exactly the lifetime of a token, so the last second is already outside it.
    step(std::chrono::seconds(PartnerPlatform::kTokenSeconds));
    EXPECT_FALSE(server.site()->partner().userOfToken(own));
    EXPECT_FALSE(server.site()->partner().userOfToken(fromPartner));
}

// An outside-account login as the app sends it, from the device "phone".
int outsideLogin(TestServer& server, const QString& platform, const QString& token, const QString& nickName = {},
                 const QList<std::pair<QString, QString>>& profile = {}) {
    FormFields fields = outsideLoginForm(*server.site(), platform, token, "phone", "serial");
    // The field is left out altogether when there is no name, which is not the same as sending an
    // empty one.
    if (!nickName.isEmpty())
        fields.append({"nickname", nickName});
    fields += profile;
    return jsonStatus(fetch(server.url("/appapi/login_server/ios/app_public_login_server.php"), formOf(fields)));
}

// What the service's sandbox grants the client on a device.
QJsonObject grantOf(TestServer& server, const QString& service, const QString& device) {
    // The description of the call goes out as JSON in the body, and the body makes it a POST. The
    // device named here is the one the grant is bound to.
    const QJsonObject call{{"call", "authorize"}, {"device", device}};
    return QJsonDocument::fromJson(fetch(server.url("/sandbox/" + service + "/authorize"),
                                         QJsonDocument(call).toJson(QJsonDocument::Compact))
                                       .body)
        .object();
}

TEST(HostileCaller, AnOutsideLoginNeedsTheTokenItsSandboxIssuedForThatAccountOnThatDeviceJustNow) {
    TestServer server;
    const QJsonObject qq = grantOf(server, "qq", "phone");
    const QString openId = qq["openid"].toString();
    const QString token = qq["access_token"].toString();
    ASSERT_FALSE(openId.isEmpty());
    // The token starts with the open id and a dot. Cutting and joining its parts below depends on
    // this form.
    ASSERT_TRUE(token.startsWith(openId + "."));
    const QString weibo = grantOf(server, "weibo", "phone")["access_token"].toString();
    // The same account's token, issued to another device: one overheard there, or handed on.
    const QString elsewhere = grantOf(server, "qq", "tablet")["access_token"].toString();
    // Puts the phone's third part into the tablet's token: from "a.b.T.d" and "a.c.P.e" comes
    // "a.b.P.d". It names the right device, but its other parts were issued for another.
    const QString forDevice =
        elsewhere.section(u'.', 0, 1) + "." + token.section(u'.', 2, 2) + "." + elsewhere.section(u'.', 3);

    // Whoever knows the open id, or holds another platform's token or another device's, or alters a token, is nobody
    // here.
    for (const auto& [platform, tpid] : QList<std::pair<QString, QString>>{{"3", openId},
                                                                           {"3", openId + ".0123"},
                                                                           {"3", "X" + token},
                                                                           {"3", weibo},
                                                                           {"1", token},
                                                                           {"4", token},
                                                                           {"3", elsewhere},
                                                                           {"3", forDevice}}) {
        EXPECT_EQ(outsideLogin(server, platform, tpid), 106) << platform.toStdString() << " " << tpid.toStdString();
        // Beyond the status, nothing may be left behind: no account for the open id and no login
        // on the phone, after every single attempt.
        EXPECT_FALSE(server.site()->accounts().findByOutsideId(platform, openId)) << "no account was made";
        EXPECT_FALSE(server.site()->accounts().loggedInUser("phone"));
    }

    // The same token was offered above under other platforms and with a letter before it. Those
    // refusals did not use it up.
    EXPECT_EQ(outsideLogin(server, "3", token), 200);
    const auto account = server.site()->accounts().findByOutsideId("3", openId);
    ASSERT_TRUE(account);
    EXPECT_EQ(server.site()->accounts().loggedInUser("phone")->id, account->id);
    EXPECT_EQ(outsideLogin(server, "3", token), 106) << "a token serves one login";
    EXPECT_EQ(outsideLogin(server, "1", weibo), 200) << "Weibo vouches for its own";

    // WeChat's one-off code is exchanged for a token once.
    const QString code = grantOf(server, "wechat", "phone")["code"].toString();
    // Each call sends the same code again with the app's own credentials, so the first should
    // bring a token and the second an empty string.
    const auto exchanged = [&] {
        const Protocol protocol;
        QUrlQuery query{{"appid", protocol.key("weChatAppID")},
                        {"secret", protocol.key("weChatAppSecret")},
                        {"code", code},
                        {"grant_type", "authorization_code"}};
        const QString path = "/sandbox/wechat/sns/oauth2/access_token?" + query.toString(QUrl::FullyEncoded);
        return QJsonDocument::fromJson(fetch(server.url(path)).body)["access_token"].toString();
    };
    const QString weChat = exchanged();
    EXPECT_TRUE(exchanged().isEmpty()) << "the code was used";
    EXPECT_EQ(outsideLogin(server, "2", weChat), 200);

    // The sandboxes take only their own grants for their profiles too.
    const QString appId = server.site()->protocol().key("qqAppID");
    // The token passed in hides the outer one of the same name. The open id in the query stays the
    // genuine one, so the token alone decides.
    const auto profile = [&](const QString& token) {
        const QString query = "?openid=" + openId + "&access_token=" + token + "&oauth_consumer_key=" + appId;
        return QJsonDocument::fromJson(fetch(server.url("/sandbox/qq/user/get_simple_userinfo" + query)).body)
            .object()
            .value("ret");
    };
    // This token has already served its login and still opens the profile: being used up concerns
    // logins alone.
    EXPECT_EQ(profile(token), 0);
    EXPECT_EQ(profile(openId), 100016);

    // A token that waited longer than a client takes to come back is good no more, on its device too.
    const QString late = grantOf(server, "qq", "phone")["access_token"].toString();
    // One second past the lifetime. A new grant for the same device then logs in, so it was the
    // age that counted.
    step(std::chrono::seconds(OutsideTokens::kValidSeconds + 1));
    EXPECT_EQ(outsideLogin(server, "3", late), 106);
    EXPECT_EQ(outsideLogin(server, "3", grantOf(server, "qq", "phone")["access_token"].toString()), 200);
}

TEST(HostileCaller, EveryNicknameKeepsTheRuleAndLosesItsControlCharacters) {
    TestServer server;
    // The opening tag is exactly eight characters long. Behind it come a hundred thousand letters,
    // and an escape character near the end.
    const QString hostile = "<script>" + QString(100'000, u'x') + "</script>\u001b[2J";
    const QString token = grantOf(server, "qq", "phone")["access_token"].toString();
    // The profile values come from the caller and break the rules, yet the login succeeds: they
    // are cut or dropped one by one and do not stop it.
    ASSERT_EQ(outsideLogin(server, "3", token, hostile,
                           {{"headpic", "javascript:" + hostile}, {"birthday", hostile}, {"gender", "\u0007"}}),
              200);
    const QString id = server.site()->accounts().loggedInUser("phone")->id;
    const Account made = *server.site()->accounts().find(id);
    EXPECT_EQ(made.nickName, "<script>") << "cut to its first eight characters";
    EXPECT_EQ(made.avatarUrl, "") << "only a web address is a picture";
    // The tag and 24 of the letters are kept. Markup is not removed from this field; length and
    // control characters are what the rule is about.
    EXPECT_EQ(made.birthday, hostile.left(32)) << "the rule of the profile's fields";
    EXPECT_EQ(made.gender, "");

    // Returns the name that is stored afterwards and not the reply, so after a refused change the
    // previous name comes back.
    const auto edit = [&](const QString& nickName) {
        QList<std::pair<QString, QString>> form = accountKey(server);
        form += {{"imei", "phone"}, {"sn", "serial"}, {"userid", id}, {"nickname", nickName}};
        fetch(server.url("/appapi/ppuser/ios/ppuser_edit_info_server.php"), formOf(form));
        return server.site()->accounts().find(id)->nickName;
    };
    EXPECT_EQ(edit(QString("小") + QChar(0) + "明" + QChar(7)), "小明");
    EXPECT_EQ(edit("\u001b\u001b\u001b读"), "小明") << "one character is left, which the rule refuses";
    // One family is several code points held together by joiners. Eight of them pass, so the limit
    // counts what a reader sees as a character, and the joiners inside an emoji stay.
    EXPECT_EQ(edit(QString("👨‍👩‍👧").repeated(8)), QString("👨‍👩‍👧").repeated(8));
    // Format characters show nothing but can hide a name or turn it around; only an emoji's joiners stay.
    EXPECT_EQ(edit("\u200b\u200b\u200b"), QString("👨‍👩‍👧").repeated(8)) << "nothing visible is left";
    // Direction marks, a joiner between ordinary characters, a zero-width space, a soft hyphen and
    // a byte order mark are all taken out. The two visible characters are enough for the rule.
    EXPECT_EQ(edit("\u202e\u2066阿\u200d\u200b\u00ad宁\ufeff"), "阿宁");
    EXPECT_EQ(edit("\u200d小\u200d \u200d明"), "小 明") << "a joiner next to nothing it joins goes";

    // A platform's name that is too short once cleaned leaves the app its own default.
    const QJsonObject weibo = grantOf(server, "weibo", "phone");
    // Without its control characters the name is a single letter. In an edit that would be
    // refused; at a login it is left empty and the login goes on.
    ASSERT_EQ(outsideLogin(server, "1", weibo["access_token"].toString(), QString("\u0001a\u0002"),
                           {{"headpic", "https://pictures.test/1.png"}}),
              200);
    const Account fromWeibo = *server.site()->accounts().findByOutsideId("1", weibo["uid"].toString());
    EXPECT_EQ(fromWeibo.nickName, "");
    EXPECT_EQ(fromWeibo.avatarUrl, "https://pictures.test/1.png");
}

TEST(HostileCaller, TheProfilesOtherFieldsAndFeedbackLoseControlCharactersAndEndlessText) {
    TestServer server;
    const QString id = server.addAccount("13800138000", "abc123", "读者");
    server.site()->accounts().logIn("phone", id, "serial");
    const QString family = "👨‍👩‍👧";
    const struct {
        QString sent;
        QString kept;
    } cases[] = {{"1990-01-01", "1990-01-01"},
                 {QString("19") + QChar(0) + "90\u001b[2J", "1990[2J"},
                 {"\n2\r\n", "2"},
                 {QString(100'000, u'9'), QString(32, u'9')},
                 {family.repeated(40), family.repeated(32)}};
    // Taking out the escape character leaves "[2J" as ordinary text. Line breaks go here too, and
    // forty families are cut to 32 whole ones rather than to 32 code units.
    for (const auto& [sent, kept] : cases) {
        QList<std::pair<QString, QString>> form = accountKey(server);
        // The same text is sent as birthday and gender, since both are held to one rule.
        form += {{"imei", "phone"}, {"sn", "serial"}, {"userid", id}, {"birthday", sent}, {"gender", sent}};
        fetch(server.url("/appapi/ppuser/ios/ppuser_edit_info_server.php"), formOf(form));
        const Account account = *server.site()->accounts().find(id);
        EXPECT_EQ(account.birthday, kept) << sent.left(20).toStdString();
        EXPECT_EQ(account.gender, kept) << sent.left(20).toStdString();
    }

    // Feedback keeps its lines, but no other control character, and is cut between characters.
    const auto feedback = [&](const QString& text) {
        // Who is writing is told in the address, and the message itself is in the form, so the
        // text needs no escaping for the query.
        const QString query = QString("/feedback/data/messages?user_id=%1&imei=phone&sn=serial").arg(id);
        const QJsonDocument answer = QJsonDocument::fromJson(fetch(server.url(query), formOf({{"text", text}})).body);
        // The first message in the answer is taken for the one just sent, so the list has to have
        // the newest at its head when this is called again.
        return answer.object()["messages"].toArray().first().toObject()["text"].toString();
    };
    EXPECT_EQ(feedback(QString("坏了") + QChar(0) + "\n\u001b再试"), "坏了\n再试");
    // Each of these characters takes two UTF-16 units. Cutting by units would leave 1000 of them,
    // or split one; counting characters leaves 2000.
    EXPECT_EQ(feedback(QString("😀").repeated(2001)), QString("😀").repeated(2000));
}

// A device logged in to a new account, with the comment key fetched for it.
struct Writer {
    QString id;
    QString device;
    QString serial;
    QString key;
};

Writer writer(TestServer& server, const QString& phone, const QString& device) {
    // The serial is made from the device name, so two writers on different devices differ in both.
    // The key stays empty until it has been fetched.
    Writer writer{server.addAccount(phone, "abc123", "读者"), device, device + "-serial", {}};
    // The login has to come before the key is asked for, since the server gives one only to the
    // device logged in as that user.
    server.site()->accounts().logIn(device, writer.id, writer.serial);
    QList<std::pair<QString, QString>> form = accountKey(server);
    form += {{"imei", device}, {"sn", writer.serial}, {"user_id", writer.id}, {"appid", "10000"}};
    writer.key =
        QJsonDocument::fromJson(fetch(server.url("/appapi/ppuser/ppuser_app_get_secret.php"), formOf(form)).body)
            .object()
            .value("secret")
            .toString();
    return writer;
}

// Posts a review of the first book, or a reply when `rootMid` is given; the answer.
QJsonObject post(TestServer& server, const Writer& writer, const QString& text, const QString& rootMid = {}) {
    const QString stamp = now();
    // Signed with the writer's own key over a fixed order of fields, and written in capitals. The
    // text of the review is not part of the signature.
    const QString sign = md5Hex(QString("sn=%1&pl_uid=%2&imei=%3&appid=10000&app_time=%4&key=%5")
                                    .arg(writer.serial, writer.id, writer.device, stamp, writer.key))
                             .toUpper();
    const Book book = [&] {
        auto site = server.site();
        // The book is copied so that the handle is gone before the form is posted. The result of
        // the search is used without a test, so the library must have a book that is not hidden.
        return *std::ranges::find_if(site->library().books(), [](const Book& book) { return !book.isHidden; });
    }();
    QList<std::pair<QString, QString>> form{{"title", book.name},  {"author", book.author}, {"text", text},
                                            {"pl_uid", writer.id}, {"imei", writer.device}, {"sn", writer.serial},
                                            {"appid", "10000"},    {"app_time", stamp},     {"sign", sign}};
    // The id of the review makes the difference between the two kinds of post, and selects the
    // address below as well.
    if (!rootMid.isEmpty())
        form.append({"root_mid", rootMid});
    const QString path = rootMid.isEmpty() ? "/novel/i.php?do=is_pubsp" : "/novel/i.php?do=is_reply";
    return QJsonDocument::fromJson(fetch(server.url(path), formOf(form)).body).object();
}

TEST(HostileCaller, ReviewsAndRepliesAreCountedAsTheAppCountsAndKeptWithoutControlCharacters) {
    TestServer server;
    const Writer reader = writer(server, "13800138000", "phone");
    ASSERT_FALSE(reader.key.isEmpty());
    struct Case {
        QString sent;
        QString kept; // empty: refused with `refusal`
        QString refusal;
    };
    // 1001 characters but 2002 UTF-16 units. It passes a limit of 2000 only if characters are
    // counted.
    const QString emoji = QString("😀").repeated(1001);
    // 2000 characters are accepted and 2001 are refused with 204. Text that is blank, or has
    // nothing left after the control characters are removed, is refused with 201. In the last case
    // the tab and the line break stay, while the escape, the delete and the character 0x85 go.
    for (const Case& c :
         {Case{"好", "好"}, Case{emoji, emoji}, Case{QString(2000, u'字'), QString(2000, u'字')},
          Case{QString(2001, u'字'), {}, "204"}, Case{" \n\t ", {}, "201"},
          Case{QString(QChar(0)) + "\u001b", {}, "201"},
          Case{QString("a") + QChar(0) + "b\u001b[31mc\td\r\ne\u007f" + QChar(0x85), "ab[31mc\td\r\ne"}}) {
        const QJsonObject answer = post(server, reader, c.sent);
        const std::string sent = c.sent.left(20).toStdString();
        if (c.kept.isEmpty()) {
            EXPECT_EQ(answer["error_info"]["code"], c.refusal) << sent;
            continue;
        }
        // Stops the test on failure, because everything after it needs the id of a review that was
        // made.
        ASSERT_EQ(answer["status"], 1) << sent;
        const QString mid = answer["info"]["mid"].toString();
        const QJsonObject kept = server.site()->comments().find(mid);
        EXPECT_EQ(kept["text"], c.kept) << sent;
        // The same text is sent as a reply to the new review, to show that both kinds of post
        // follow one rule. Texts that were refused do not get this far.
        const QJsonObject reply = post(server, reader, c.sent, mid);
        ASSERT_EQ(reply["status"], 1) << sent;
        const QJsonObject thread = server.site()->comments().find(mid);
        // Every round makes a review of its own, so its first reply is the one just posted.
        EXPECT_EQ(thread["replies"][0]["text"], c.kept) << sent;
    }
}

TEST(HostileCaller, WaitingRepliesAndNewKeysAnswerOnlyTheDeviceLoggedInAsTheirWriter) {
    TestServer server;
    const Writer writerOfReply = writer(server, "13800138000", "phone");
    const Writer stranger = writer(server, "13800138001", "tablet");
    const QJsonObject review = post(server, stranger, "公开的书评");
    const QString mid = review["info"]["mid"].toString();
    // Set after the review has been posted, so the review is public and the reply that follows has
    // to wait for approval.
    server.site()->comments().setModerationLevel(0);
    ASSERT_EQ(post(server, writerOfReply, "还在审核的回复", mid)["status"], 1);

    // Counts the replies that a caller is shown. A waiting reply makes the difference between 1
    // and 0, whatever else the thread contains.
    const auto thread = [&](const QString& userId, const QString& device, const QString& serial) {
        const QJsonObject data =
            QJsonDocument::fromJson(fetch(server.url(QString("/comment/data/thread?mid=%1&user_id=%2&imei=%3&sn=%4")
                                                         .arg(mid, userId, device, serial)))
                                        .body)
                .object();
        return data["comment"]["replies"].toArray().size();
    };
    EXPECT_EQ(thread(writerOfReply.id, "phone", writerOfReply.serial), 1);
    // The second writer's device and serial match each other, and the first writer's id is
    // borrowed. The caller is not refused the thread, but sees it without the reply.
    EXPECT_EQ(thread(writerOfReply.id, "tablet", stranger.serial), 0) << "the writer's id from another device";
    EXPECT_EQ(thread(writerOfReply.id, "phone", "other-serial"), 0) << "the writer's device id with another serial";
    const auto mine = [&](const QString& device, const QString& serial) {
        return fetch(server.url(
                         QString("/comment/data/mine?user_id=%1&imei=%2&sn=%3").arg(writerOfReply.id, device, serial)))
            .status;
    };
    EXPECT_EQ(mine("phone", writerOfReply.serial), 200);
    // A page that belongs to one writer as a whole is refused outright, where the public thread
    // was only shortened.
    EXPECT_EQ(mine("tablet", stranger.serial), 403);

    // A new key replaces the device's: asked for the writer's device by anyone else, there is none.
    for (const auto& [device, serial, userId] : QList<std::tuple<QString, QString, QString>>{
             {"phone", "other-serial", writerOfReply.id}, {"phone", writerOfReply.serial, stranger.id}}) {
        QList<std::pair<QString, QString>> form = accountKey(server);
        // The request is correctly signed. In the first round the serial is wrong; in the second
        // device and serial are right, but the user is the other writer.
        form += {{"imei", device}, {"sn", serial}, {"user_id", userId}, {"appid", "10000"}};
        const QJsonObject answer =
            QJsonDocument::fromJson(fetch(server.url("/appapi/ppuser/ppuser_app_get_secret.php"), formOf(form)).body)
                .object();
        EXPECT_EQ(answer["status"], 304);
        EXPECT_FALSE(answer.contains("secret"));
    }
    // A refused request must not have replaced the key on its way, or the writer's next post would
    // carry a signature that no longer fits.
    EXPECT_EQ(server.site()->comments().keyOf("phone"), writerOfReply.key);
}

} // namespace
} // namespace pelio::test
