// The real server in a process of its own, flooded by a few hundred connections that never finish a request: more than
// its descriptors allow, on a short deadline for each request, so that the flood is as large for it as thousands are
// for a server with its usual limits.
#include "server/Beans.h"
#include "server/Purchases.h"
#include "support/CoreFlood.h"
#include "support/CoreSignedRequests.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace pelio::test {
namespace {

using namespace std::chrono_literals;
using server::Site;

constexpr int kStartLimitMs = 30000;
// A descriptor limit of this many leaves the server room for some 270 connections.
constexpr rlim_t kDescriptors = 400;
constexpr auto kDeadline = 1s;
// Long enough for anything the server does on a loaded machine, and far beyond the deadline.
constexpr auto kAnswerLimit = 10s;

const QString kBook = "700";

class ServerProcess {
public:
    explicit ServerProcess(const QString& dataDirectory) {
        m_process.setProgram(PELIO_SERVER_PROGRAM);
        m_process.setArguments({"--port", "0", "--data-dir", dataDirectory, "--request-deadline",
                                QString::number(std::chrono::duration<double>(kDeadline).count())});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] {
            const rlimit limit{kDescriptors, kDescriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    ~ServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(kStartLimitMs);
        }
    }

    // The port it listens on, or 0.
    quint16 start() {
        m_process.start();
        QByteArray console;
        QDeadlineTimer deadline(kStartLimitMs);
        while (!console.contains('\n') || !console.contains("Listening on ")) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return 0;
            console += m_process.readAllStandardOutput();
        }
        const auto found = QRegularExpression("Listening on http://127\\.0\\.0\\.1:(\\d+)").match(console);
        return found.hasMatch() ? found.captured(1).toUShort() : 0;
    }

private:
    QProcess m_process;
};

QString readerOf(int index) {
    return QString::number(30001 + index);
}

// What the chapter sells for, as the purchase must say.
QString priceOf(Site& site, const QString& chapter) {
    return QString::number(
        server::beansOf(server::saleHundredths(site.library().find(kBook)->chapter(chapter)->price)));
}

// The state of a purchase's reply, or 0 when no answer came.
int purchase(Site& signer, quint16 port, const QString& userId, const QString& chapter) {
    const WireReply reply = exchangeOnce(
        port, wireRequest(signer, buyRequest(signer, userId, kBook, chapter, priceOf(signer, chapter))), kAnswerLimit);
    if (reply.status != 200)
        return reply.status;
    return replyOf(signer, server::Response{.body = reply.body}).value("state").toInt();
}

TEST(LocalServerFlood, ReadersAreServedWhileConnectionsFloodTheServer) {
    constexpr int kReaders = 10;
    const QString data = scratchPath("flooded");
    {
        Site site(data);
        for (int index = 0; index < kReaders; ++index) {
            addReader(site, readerOf(index));
            site.payments().credit(readerOf(index), 100'000);
        }
    }
    // Signs and reads as the app does; its own data is never used.
    Site signer(scratchPath("signer"));
    ServerProcess process(data);
    const quint16 port = process.start();
    ASSERT_NE(port, 0);

    // Idle and trickling connections, more than the server may hold; it closes the trickling ones at the deadline and
    // the idle ones to make room.
    ConnectionFlood flood(port, {.idle = 250, .trickling = 250, .every = 300ms});
    const QDeadlineTimer filled(std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerLimit).count());
    while (!(flood.idleClosed() > 0 && flood.tricklingClosed() > 0) && !filled.hasExpired())
        std::this_thread::sleep_for(10ms);
    ASSERT_GT(flood.tricklingClosed(), 0) << "a request that trickles in is closed at its deadline";
    ASSERT_GT(flood.idleClosed(), 0);

    for (int index = 0; index < kReaders; ++index)
        EXPECT_EQ(purchase(signer, port, readerOf(index), "7004"), 200) << "reader " << index;

    // A purchase whose body trickles in past the deadline is closed unanswered, and buys nothing: the same purchase
    // sent whole afterwards is the first.
    const QByteArray request =
        wireRequest(signer, buyRequest(signer, readerOf(0), kBook, "7005", priceOf(signer, "7005")));
    const qsizetype bodyAt = request.indexOf("\r\n\r\n") + 4;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    ASSERT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(socket, request.constData(), bodyAt, MSG_NOSIGNAL), bodyAt);
    const timeval pace{.tv_sec = 0, .tv_usec = 200'000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &pace, sizeof pace);
    QByteArray answered;
    bool isClosed = false;
    const QDeadlineTimer trickled(std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerLimit).count());
    for (qsizetype at = bodyAt; !isClosed && at < request.size() - 1 && !trickled.hasExpired(); ++at) {
        ::send(socket, request.constData() + at, 1, MSG_NOSIGNAL);
        char buffer[1024];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        isClosed = count == 0 || (count < 0 && errno != EAGAIN);
        answered.append(buffer, std::max<ssize_t>(count, 0));
    }
    ::close(socket);
    EXPECT_TRUE(isClosed) << "the body trickled on for " << (request.size() - bodyAt) << " bytes";
    EXPECT_TRUE(answered.isEmpty()) << answered.toStdString();
    EXPECT_EQ(purchase(signer, port, readerOf(0), "7005"), 200);
}

} // namespace
} // namespace pelio::test
