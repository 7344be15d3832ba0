/*
 * Starts an installed Chromium without a window and works it over its debugging WebSocket. start()
 * launches the process and learns the port from its error output; attach() asks that port over
 * HTTP for a page and upgrades m_socket to a WebSocket on it. From then on commands go through
 * call(), which frames JSON with sendText() and reads frames with takeMessage() until one carries
 * its id. Bytes that come after a finished frame wait in m_received for the next read, so m_socket
 * must not be read past that buffer.
 */
#include "support/AppBrowser.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <unistd.h>

namespace pelio::test {
namespace {

// Reads from `socket` until `done` holds for what came, or the connection ends.
QByteArray readUntil(QTcpSocket& socket, const std::function<bool(const QByteArray&)>& done) {
    QByteArray received;
    EXPECT_TRUE(waitWithoutTime([&] {
        // Blocks for at most 5 ms a round, so that the condition and the socket's state are looked
        // at again even when nothing comes.
        socket.waitForReadyRead(5);
        received += socket.readAll();
        // A closed connection ends the wait as well, so what is returned may be cut short and
        // callers look at it themselves.
        return done(received) || socket.state() != QAbstractSocket::ConnectedState;
    }));
    return received;
}

QByteArray httpGet(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected())
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    // The head, and the body to its announced length.
    const QByteArray reply = readUntil(socket, [](const QByteArray& received) {
        // The announced length counts only once the blank line has come. With that line at byte 80
        // and a length of 20, the reply is whole at 80 + 4 + 20 = 104 bytes.
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        static const QRegularExpression length("(?i)\\ncontent-length:\\s*(\\d+)");
        const QRegularExpressionMatch announced = length.match(QString::fromLatin1(received.left(headEnd)));
        return headEnd >= 0 && announced.hasMatch() &&
               received.size() >= headEnd + 4 + announced.captured(1).toLongLong();
    });
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

} // namespace

std::unique_ptr<HeadlessBrowser> HeadlessBrowser::open(const QUrl& page, QSize window) {
    const QString program = QStandardPaths::findExecutable("chromium");
    if (program.isEmpty())
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used here. When start() fails, the
    // destructor ends whatever process was launched.
    std::unique_ptr<HeadlessBrowser> browser(new HeadlessBrowser);
    if (!browser->start(program, page, window))
        return nullptr;
    return browser;
}

// Waits for the process to end before the members go. They are destroyed in reverse order, so the
// profile directory is removed last, when the browser no longer writes to it.
HeadlessBrowser::~HeadlessBrowser() {
    m_socket.abort();
    m_process.kill();
    m_process.waitForFinished();
}

bool HeadlessBrowser::start(const QString& program, const QUrl& page, QSize window) {
    // A profile of its own and debugging port 0, for which the system picks a free port, let
    // several browsers run side by side.
    QStringList arguments{"--headless",
                          "--disable-gpu",
                          "--no-first-run",
                          "--disable-background-networking",
                          "--disable-component-update",
                          "--disable-sync",
                          "--user-data-dir=" + m_profile.path(),
                          "--remote-debugging-port=0",
                          QString("--window-size=%1,%2").arg(window.width()).arg(window.height())};
    // Its sandbox cannot be set up for the root user.
    if (::geteuid() == 0)
        arguments << "--no-sandbox";
    arguments << page.toString();
    m_process.start(program, arguments);
    if (!m_process.waitForStarted())
        return false;

    // It tells on its error output where its debugging protocol listens.
    static const QRegularExpression listening("DevTools listening on ws://[^:]+:(\\d+)/");
    QByteArray said;
    quint16 port = 0;
    const bool heard = waitWithoutTime([&] {
        m_process.waitForReadyRead(5);
        said += m_process.readAllStandardError();
        // Without a match the captured text is empty and converts to 0, which stands for "not
        // heard yet".
        port = listening.match(QString::fromUtf8(said)).captured(1).toUShort();
        return port != 0 || m_process.state() == QProcess::NotRunning;
    });
    if (!heard || port == 0 || !attach(port))
        return false;
    // The window of a browser without one is only a starting point; the page is laid out for the size asked for.
    call("Emulation.setDeviceMetricsOverride",
         {{"width", window.width()}, {"height", window.height()}, {"deviceScaleFactor", 1}, {"mobile", false}});
    return true;
}

bool HeadlessBrowser::attach(quint16 port) {
    QString target;
    // Asks again until a page is listed, since the port can answer before the page exists. A
    // failed request gives an empty array and so simply another round.
    EXPECT_TRUE(waitWithoutTime([&] {
        for (const QJsonValue& entry : QJsonDocument::fromJson(httpGet(port, "/json/list")).array()) {
            if (entry["type"] == "page")
                target = QUrl(entry["webSocketDebuggerUrl"].toString()).path();
        }
        return !target.isEmpty();
    }));
    m_socket.connectToHost("127.0.0.1", port);
    if (target.isEmpty() || !m_socket.waitForConnected())
        return false;
    // The WebSocket handshake asks for a key of 16 random bytes in Base64: four 32-bit numbers.
    quint32 nonce[4];
    QRandomGenerator::global()->fillRange(nonce);
    m_socket.write("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
                   QByteArray(reinterpret_cast<const char*>(nonce), sizeof nonce).toBase64() + "\r\n\r\n");
    m_received = readUntil(m_socket, [](const QByteArray& head) { return head.contains("\r\n\r\n"); });
    const bool upgraded = m_received.startsWith("HTTP/1.1 101");
    // Whatever came after the head already belongs to the first frame, so it is kept for
    // takeMessage().
    m_received = m_received.mid(m_received.indexOf("\r\n\r\n") + 4);
    return upgraded;
}

// One masked text frame, as a client must send.
void HeadlessBrowser::sendText(const QByteArray& text) {
    // 0x81 is the final-fragment bit with opcode 1, text: each message goes out as a single frame.
    QByteArray frame(1, char(0x81));
    if (text.size() < 126) {
        // The top bit says that the payload is masked; the lower seven hold the length itself up
        // to 125.
        frame += char(0x80 | text.size());
    } else {
        // 127 announces a length in eight bytes, highest first: 300 goes out as six zero bytes,
        // then 0x01 and 0x2c.
        frame += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((quint64(text.size()) >> shift) & 0xff);
    }
    const quint32 mask = QRandomGenerator::global()->generate();
    // The same four bytes in memory order are sent and used for the masking, so the machine's byte
    // order does not matter.
    const QByteArray key(reinterpret_cast<const char*>(&mask), 4);
    frame += key;
    for (qsizetype index = 0; index < text.size(); ++index)
        frame += char(text[index] ^ key[index % 4]);
    m_socket.write(frame);
    m_socket.flush();
}

// The next whole message, from frames that the browser does not mask; none once the connection has ended.
std::optional<QByteArray> HeadlessBrowser::takeMessage() {
    QByteArray message;
    for (;;) {
        std::optional<QByteArray> payload;
        bool isLast = false;
        int opcode = 0;
        // True also when the connection has ended, so the payload tells whether a frame was really
        // taken.
        const bool complete = waitWithoutTime([&] {
            m_socket.waitForReadyRead(5);
            m_received += m_socket.readAll();
            if (m_received.size() < 2)
                return m_socket.state() != QAbstractSocket::ConnectedState;
            const auto byte = [&](qsizetype index) { return quint8(m_received[index]); };
            qsizetype headSize = 2;
            quint64 length = byte(1) & 0x7f;
            // 126 means that two bytes of length follow, 127 eight. The bytes 0x7e 0x01 0x2c give
            // 1 << 8 | 0x2c = 300, behind a head of 4 bytes.
            if (length >= 126) {
                const int lengthBytes = length == 126 ? 2 : 8;
                if (m_received.size() < 2 + lengthBytes)
                    return false;
                length = 0;
                for (int index = 0; index < lengthBytes; ++index)
                    length = length << 8 | byte(2 + index);
                headSize += lengthBytes;
            }
            // Nothing is removed before the frame is whole, so the next round parses the same head
            // again from the start.
            if (quint64(m_received.size()) < headSize + length)
                return m_socket.state() != QAbstractSocket::ConnectedState;
            isLast = byte(0) & 0x80;
            opcode = byte(0) & 0x0f;
            payload = m_received.mid(headSize, qsizetype(length));
            m_received.remove(0, headSize + qsizetype(length));
            return true;
        });
        if (!complete || !payload)
            return std::nullopt;
        if (opcode == 0x8)
            return std::nullopt;
        // Pings and pongs may come between the fragments of a message; they are skipped without
        // touching what has been gathered.
        if (opcode != 0x0 && opcode != 0x1 && opcode != 0x2)
            continue;
        // Continuation frames (opcode 0) are appended until one has the final bit.
        message += *payload;
        if (isLast)
            return message;
    }
}

QJsonObject HeadlessBrowser::call(const QString& method, const QJsonObject& parameters) {
    // Ids start at 1. The browser's events carry no id, which reads as 0, so they never pass for a
    // reply and are dropped below.
    const int id = ++m_lastId;
    sendText(QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", parameters}}).toJson());
    while (const std::optional<QByteArray> message = takeMessage()) {
        const QJsonObject reply = QJsonDocument::fromJson(*message).object();
        // An error reply has no "result", so the caller gets an empty object, as it does when no
        // answer comes.
        if (reply["id"].toInt() == id)
            return reply["result"].toObject();
    }
    ADD_FAILURE() << method.toStdString() << " got no answer";
    return {};
}

QJsonValue HeadlessBrowser::evaluate(const QString& script) {
    const QJsonObject result =
        call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", true}});
    return result.contains("exceptionDetails") ? QJsonValue() : result["result"]["value"];
}

bool HeadlessBrowser::waitUntil(const QString& script) {
    // toBool() is true only for a real boolean: a script that gives 1 or "yes", or one that
    // throws, keeps the wait going.
    return waitWithoutTime([&] { return evaluate(script).toBool(); });
}

void HeadlessBrowser::screenshot(const QString& name) {
    const QJsonObject shot = call("Page.captureScreenshot", {{"format", "png"}});
    // Opening the file does not create its directory, so "screenshots" must already exist beside
    // the test program's directory.
    QFile file(QCoreApplication::applicationDirPath() + "/../screenshots/" + name + ".png");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromBase64(shot["data"].toString().toLatin1()));
}

} // namespace pelio::test
