#include "server/LocalServer.h"

#include "CommonLibs/Network/HttpExchange.h"
#include "Platform/System/Files.h"
#include "support/TestServer.h"

#include <QImage>
#include <QTcpSocket>
#include <QUrlQuery>

namespace pelio::test {
namespace {

using namespace server;

HttpReply fetch(const QString& url, const QByteArray& form = {}) {
    HttpReply result;
    new HttpExchange({.url = url, .method = form.isEmpty() ? "GET" : "POST", .form = form},
                     [&](HttpReply reply) { result = reply; });
    settle();
    return result;
}

TEST(LocalServer, KeepsItsUsersAndPrefersItsLastPort) {
    quint16 port = 0;
    {
        LocalServer first(scratchPath("data"));
        ASSERT_TRUE(first.start());
        port = first.port();
        EXPECT_EQ(first.site()->accounts().visitorOf("phone").id, "9001");
        EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/api/appinfo").arg(port)).status, 200);
    }

    LocalServer second(scratchPath("data"));
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.port(), port);
    EXPECT_EQ(second.site()->accounts().visitorOf("tablet").id, "9002");
    EXPECT_EQ(second.site()->accounts().visitorOf("phone").id, "9001");

    LocalServer third(scratchPath("data"));
    EXPECT_FALSE(third.start(port));
    ASSERT_TRUE(third.start());
    EXPECT_NE(third.port(), port);
}

TEST(LocalServer, RefusesWhatItCannotTrust) {
    TestServer server;
    const QByteArray forged = "imei=x&timestamp=1&key=0&md5_key=0&type=3&tptype=3&tpid=a&exit_uid=1";
    for (const char* path :
         {"/appapi/ppuser/ios/ppuser_app_getuserid.php", "/appapi/ppuser/ios/ppuser_app_imeisn2userid.php",
          "/appapi/login_server/ios/app_public_login_server.php", "/appapi/login_server/ios/app_login_out_server.php",
          "/appapi/ppuser/ios/ppuser_edit_info_server.php"})
        EXPECT_TRUE(fetch(server.url(path), forged).body.contains("102")) << path;
    EXPECT_EQ(fetch(server.url("/api/appinfo"), "reqEncryptParam=a&a=clear").status, 400);

    server.site()->serveFiles("/files/", "server/library");
    EXPECT_EQ(fetch(server.url("/files/100/book.json")).status, 200);
    EXPECT_EQ(fetch(server.url("/files/..%2F..%2Fconfig%2FAppConfigInfo.plist")).status, 404);

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", QUrl(server.url()).port());
    socket.write("GET /api/appinfo HTTP/1.1\r\nHost: rebound.test\r\n\r\n");
    ASSERT_TRUE(socket.waitForReadyRead());
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 403"));
}

TEST(LocalServer, OnlyTheAccountLoggedInOnTheDeviceChangesItsProfile) {
    TestServer server;
    const QString id = server.addAccount("13800138000", "abc123", "读者");
    const QString other = server.addAccount("13800138001", "abc123", "旁人");
    const QString key = md5Hex(server.site()->protocol().key("signAccount") + "1");
    server.site()->accounts().logIn("phone", id);

    const auto change = [&](const QString& device, const QString& userId, const QString& nickName) {
        const QUrlQuery form{
            {"imei", device}, {"timestamp", "1"}, {"key", key}, {"userid", userId}, {"nickname", nickName}};
        const QByteArray body = fetch(server.url("/appapi/ppuser/ios/ppuser_edit_info_server.php"),
                                      form.toString(QUrl::FullyEncoded).toUtf8())
                                    .body;
        return QString::fromUtf8(body);
    };
    EXPECT_TRUE(change("phone", other, "小明").contains(R"(state="103")"));
    EXPECT_TRUE(change("tablet", id, "小明").contains(R"(state="103")"));
    EXPECT_FALSE(change("phone", id, "a").contains("修改成功"));
    EXPECT_TRUE(change("phone", id, " 小明 ").contains("修改成功"));
    EXPECT_EQ(server.site()->accounts().find(id)->nickName, "小明");
    EXPECT_EQ(server.site()->accounts().find(other)->nickName, "旁人");
}

TEST(LocalServer, DownloadsHonourRanges) {
    const struct {
        const char* range;
        int status;
        const char* body;
    } cases[] = {{"", 200, "abcde"}, {"bytes=3-", 206, "de"}, {"bytes=1-99", 206, "bcde"}, {"bytes=5-", 416, ""}};
    for (const auto& each : cases) {
        const Response response = Response::download({.headers = {{"range", each.range}}}, "abcde");
        EXPECT_EQ(response.status, each.status) << each.range;
        EXPECT_EQ(response.body, each.body) << each.range;
    }
}

TEST(ServerLibrary, TheSamplesAreWhole) {
    TestServer server;
    const std::deque<Book> books = server.site()->library().books();
    ASSERT_EQ(books.size(), 6u);
    for (const Book& book : books) {
        const QString cover = server.site()->coverUrl(book);
        EXPECT_FALSE(QImage::fromData(fetch(cover).body).isNull()) << cover.toStdString();
        EXPECT_TRUE(book.chapters.size() >= 3 && book.updateTime > 0 && !book.description.isEmpty());
    }

    EXPECT_EQ(books[0].chapters.first().id + books[0].chapters.last().id, "10011010");
    EXPECT_EQ(books[1].volumes.size(), 2);
    EXPECT_TRUE(!books[2].chapter("3003")->isPaid && books[2].chapter("3004")->isPaid);
}

TEST(ServerLibrary, TextFilesBecomeBooks) {
    const auto put = [](const QString& name, const QByteArray& text) {
        writeFileAtomically(scratchPath("books/" + name), text);
    };
    put("a.txt",
        "第一卷 春\r\n第一章 目录\r\n第一卷 春\r\n第一章 雨\r\n　　第二章写到这里。\r\n\r\n末行\r\n第2章\r\n完");
    put("b.txt", QByteArray::fromHex("b5dad2bbd5c20ac4e3bac3"));
    put("c.txt", QByteArray("A line of text.\n").repeated(3000));
    put("d.txt", "");

    Library library;
    ASSERT_EQ(library.loadTextFiles(scratchPath("books")), 3);
    const Book& headed = library.books()[0];
    ASSERT_EQ(headed.chapters.size(), 2);
    EXPECT_EQ(headed.volumes.size(), 1);
    EXPECT_EQ(headed.chapters[0].name, "第一章 雨");
    EXPECT_EQ(headed.chapters[0].text, "第二章写到这里。\n末行");
    EXPECT_EQ(library.books()[1].chapters[0].text, "你好") << "GB18030";
    EXPECT_EQ(library.books()[2].chapters.size(), 3);
    EXPECT_EQ(library.books()[2].wordCount(), 3000 * 16 - 3);
}

} // namespace
} // namespace pelio::test
