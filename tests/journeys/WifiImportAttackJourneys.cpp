#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Handlers/WifiTransportManager/ConnectionGuard.h"
#include "Handlers/WifiTransportManager/QDTTool.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "support/AppHarness.h"
#include "support/AppUploads.h"

#include <QHostAddress>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// What other machines on the network can do to the import while its sheet is up. Every client here is on loopback.
namespace pelio::test {
namespace {

using namespace uploads;

// Plain sockets that connect and then send nothing, or next to nothing.
class Flood {
public:
    explicit Flood(const QUrl& server) : m_server(server) {}
    ~Flood() {
        for (const Socket& socket : m_sockets)
            ::close(socket.handle);
    }

    void open(int count, quint8 lastByteOfAddress) {
        for (int index = 0; index < count; ++index) {
            const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in from{
                .sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(0x7f000000 | lastByteOfAddress)}};
            const sockaddr_in to{.sin_family = AF_INET,
                                 .sin_port = htons(static_cast<quint16>(m_server.port())),
                                 .sin_addr = {htonl(QHostAddress(m_server.host()).toIPv4Address())}};
            ASSERT_EQ(::bind(handle, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
            ASSERT_EQ(::connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
            m_sockets.append({handle, lastByteOfAddress});
        }
    }

    // Sends one more byte of a request's head on the first socket that is still open.
    void trickle() {
        for (const Socket& socket : m_sockets) {
            if (isOpen(socket)) {
                ::send(socket.handle, "G", 1, MSG_NOSIGNAL);
                return;
            }
        }
    }

    // The sockets that the server has not closed, in all and from the address that has most.
    int open() const { return static_cast<int>(std::count_if(m_sockets.begin(), m_sockets.end(), isOpen)); }
    int mostFromOneAddress() const {
        QHash<quint8, int> counts;
        for (const Socket& socket : m_sockets)
            counts[socket.address] += isOpen(socket);
        return counts.isEmpty() ? 0 : *std::max_element(counts.begin(), counts.end());
    }

private:
    struct Socket {
        int handle;
        quint8 address;
    };

    static bool isOpen(const Socket& socket) {
        char byte = 0;
        const ssize_t read = ::recv(socket.handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    QUrl m_server;
    QList<Socket> m_sockets;
};

qsizetype openDescriptors() {
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Once the server has caught up with its clients.
qsizetype settledDescriptors() {
    qsizetype count = openDescriptors();
    for (int calm = 0, round = 0; calm < 10 && round < 500; ++round) {
        pump();
        QThread::msleep(5);
        const qsizetype now = openDescriptors();
        calm = now == count ? calm + 1 : 0;
        count = now;
    }
    return count;
}

} // namespace

TEST(WifiImportAttacks, IdleAndTricklingConnectionsLockNobodyOut) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const int perAddress = QDTTool::kMaxConnectionsPerAddress;

    // One machine cannot take more than its share, so the others still get through.
    Flood flood(server);
    for (quint8 address = 2; address <= 4; ++address)
        flood.open(3 * perAddress, address);
    ASSERT_TRUE(waitWithoutTime([&] { return flood.open() == 3 * perAddress; }));
    EXPECT_EQ(flood.mostFromOneAddress(), perAddress);
    EXPECT_EQ(upload(server, "a.txt", sampleNovel()), 200);

    Connection slow(server);
    const QByteArray part = formPart("slow.txt", sampleNovel(40));
    slow.send(postHead(part.size() + formEnd().size()) + part.left(200));
    ASSERT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));

    // Machines together cannot make the server hold more: the rest wait in the system's queue, at no cost to the app.
    const qsizetype before = settledDescriptors();
    for (quint8 address = 5; address <= 8; ++address)
        flood.open(perAddress, address);
    const qsizetype accepted = settledDescriptors() - before - 4 * perAddress;
    EXPECT_EQ(accepted, QDTTool::kMaxConnections - (3 * perAddress + 1));

    // Sending a byte now and then renews nothing: past the deadlines every one of them is gone, those that waited in
    // the queue too, and so is a body that comes too slowly, with its file. After each second the server's own thread
    // catches up, as it would in a real second, and takes in from the queue what the cut connections leave room for.
    for (Duration spent{}; spent <= 2 * ConnectionGuard::kHeaderTime + 3s; spent += 1s) {
        flood.trickle();
        slow.send(part.mid(200 + spent.count() / 10, 100));
        step(1s);
        settledDescriptors();
    }
    EXPECT_TRUE(waitWithoutTime([&] { return flood.open() == 0 && slow.isClosed(); }));
    EXPECT_EQ(uploadsLeft(), QStringList{"slow.txt"}) << "kept as any cut-off part, and not imported";
    EXPECT_EQ(upload(server, "b.txt", sampleNovel()), 200);
    EXPECT_EQ(importedTitles(), (QStringList{"a", "b"}));
}

TEST(WifiImportAttacks, OnlyTheShownAddressAndItsOwnPageAreServed) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    EXPECT_EQ(upload(server, "a.txt", sampleNovel(1)), 200);
    const QByteArray body = formPart("a.txt", sampleNovel(2)) + formEnd();
    const QByteArray address = server.authority().toUtf8();

    const struct {
        QByteArray request;
        int status;
    } cases[] = {
        // a name of another site that was made to resolve to the phone
        {"GET / HTTP/1.1\r\nHost: books.example:" + QByteArray::number(server.port()) + "\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\n\r\n", 403},
        // pages of other sites that the computer's browser happens to show
        {postHead(body.size(), "multipart/form-data; boundary=edge", "Origin: http://books.example\r\n") + body, 403},
        {postHead(body.size(), "multipart/form-data; boundary=edge", "Origin: null\r\n") + body, 403},
        {postHead(body.size(), "multipart/form-data; boundary=edge", "Origin: https://" + address + "\r\n") + body,
         403},
        {getRequest("/", "Origin: http://" + address + "\r\n"), 200},
    };
    for (const auto& [request, status] : cases) {
        SCOPED_TRACE(request.left(120).toStdString());
        Connection connection(server);
        connection.send(request);
        EXPECT_EQ(connection.status(), status);
        if (status == 403)
            EXPECT_EQ(connection.message(), localized("StringWifiReplyForbidden"));
    }
    step(1s);
    EXPECT_FALSE(ui::isShown(localized("StringWifiVCCover"))) << "nothing asks to replace the book";
    EXPECT_TRUE(noUploadIsLeft());
    EXPECT_EQ(importedTitles(), QStringList{"a"});
}

TEST(WifiImportAttacks, OneFormCannotFillTheShelfBeyondItsLimit) {
    App app;
    app.launch();
    app.importBook("one.txt", sampleNovel());
    app.importBook("two.txt", sampleNovel());
    PLVBookMarkDataManager::sharedInstance().setBookMarksMaxCount(5);
    const QUrl server = openSheet();

    QByteArray body;
    for (int index = 1; index <= 6; ++index)
        body += formPart(QString("卷%1.txt").arg(index), sampleNovel(2, index + 2));
    body += formEnd();
    Connection connection(server);
    connection.send(postHead(body.size()) + body);
    EXPECT_EQ(connection.status(), 405);
    QStringList lines;
    for (int index = 1; index <= 6; ++index)
        lines << localized(index <= 3 ? "StringWifiReplyImported" : "StringWifiReplyShelfFull")
                     .arg(QString("卷%1.txt").arg(index));
    EXPECT_EQ(connection.message(), lines.join('\n'));
    EXPECT_EQ(importedTitles().size(), 5);
    EXPECT_TRUE(noUploadIsLeft());
    EXPECT_TRUE(ui::waitForView(localized("StringBookshelfAddBookFailedDismissBookReader")));
}

TEST(WifiImportAttacks, AStreamStopsBeforeItTakesTheLastFreeSpace) {
    App app;
    app.launch();
    const QUrl server = openSheet();
    const QByteArray part = formPart("big.txt", sampleNovel(40));
    Connection connection(server);
    connection.send(postHead(part.size() + formEnd().size()) + part.left(part.size() / 2));
    ASSERT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));

    Device::simulateFreeDiskSpace(99 << 20);
    connection.send(part.mid(part.size() / 2) + formEnd());
    EXPECT_EQ(connection.status(), 507);
    EXPECT_EQ(connection.message(), localized("StringWifiReplyNoSpace").arg("big.txt"));
    EXPECT_TRUE(app.shows("StringWifiStorageNotAvaliable"));
    EXPECT_TRUE(noUploadIsLeft());
    EXPECT_TRUE(importedTitles().isEmpty());

    Device::simulateFreeDiskSpace(std::nullopt);
    EXPECT_EQ(upload(server, "big.txt", sampleNovel(40)), 200);
}

// A killed app cannot clean up, and one that quits keeps what came of a cut-off file: the next launch clears both. A
// quit stops the server first.
TEST(WifiImport, LeavesNoPartFileBeyondTheNextLaunch) {
    const auto beginUpload = [](Connection& connection) {
        const QByteArray part = formPart("half.txt", sampleNovel(40));
        connection.send(postHead(part.size() * 2) + part);
        ASSERT_TRUE(waitWithoutTime([] { return ui::findContaining("%"); }));
        ASSERT_FALSE(noUploadIsLeft());
    };
    launches({[&] {
                  App app;
                  app.launch();
                  Connection connection(openSheet());
                  beginUpload(connection);
              },
              [&] {
                  App app;
                  app.launch();
                  EXPECT_TRUE(noUploadIsLeft());
                  const QUrl server = openSheet();
                  Connection connection(server);
                  beginUpload(connection);
                  LifeCycle::terminate();
                  EXPECT_EQ(uploadsLeft(), QStringList{"half.txt"});
                  EXPECT_TRUE(importedTitles().isEmpty());
                  QTcpSocket late;
                  late.connectToHost(server.host(), static_cast<quint16>(server.port()));
                  EXPECT_FALSE(late.waitForConnected());
              },
              [] {
                  App app;
                  app.launch();
                  EXPECT_TRUE(noUploadIsLeft());
              }});
}

} // namespace pelio::test
