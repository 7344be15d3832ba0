#include "support/AppUploads.h"

#include "support/AppHarness.h"

namespace pelio::test::uploads {

QUrl openSheet() {
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipWifiImport"));
    EXPECT_TRUE(ui::waitForView("wifi.sheet"));
    ui::settle();
    const View* address = ui::find("wifi.address");
    return address ? QUrl(address->visibleText()) : QUrl();
}

QByteArray formPart(const QString& fileName, const QByteArray& content, const QByteArray& moreHeaders) {
    return "--edge\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"\r\n" +
           moreHeaders + "\r\n" + content + "\r\n";
}

QByteArray formEnd() {
    return "--edge--\r\n";
}

QByteArray postHead(qint64 bodyLength, const QByteArray& contentType) {
    return "POST / HTTP/1.1\r\nHost: pelio\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(bodyLength) + "\r\n\r\n";
}

Connection::Connection(const QUrl& server) {
    m_socket.connectToHost(server.host(), static_cast<quint16>(server.port()));
    EXPECT_TRUE(m_socket.waitForConnected());
}

void Connection::send(const QByteArray& bytes) {
    m_socket.write(bytes);
    while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten()) {
    }
}

int Connection::status() {
    EXPECT_TRUE(waitWithoutTime(
        [this] { return m_socket.canReadLine() || m_socket.state() == QAbstractSocket::UnconnectedState; }));
    settle();
    return m_socket.readLine().split(' ').value(1).toInt();
}

int request(const QUrl& server, const QByteArray& bytes) {
    Connection connection(server);
    connection.send(bytes);
    return connection.status();
}

int upload(const QUrl& server, const QString& fileName, const QByteArray& content) {
    const QByteArray body = formPart(fileName, content) + formEnd();
    return request(server, postHead(body.size()) + body);
}

} // namespace pelio::test::uploads
