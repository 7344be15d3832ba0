#include "support/AppUploads.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "support/AppHarness.h"

#include <QDirIterator>

namespace pelio::test::uploads {
namespace {

QByteArray shownHost = "pelio";

} // namespace

QUrl openSheet() {
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipWifiImport"));
    EXPECT_TRUE(ui::waitForView("wifi.sheet"));
    ui::settle();
    const View* address = ui::find("wifi.address");
    const QUrl server = address ? QUrl(address->visibleText()) : QUrl();
    if (server.isValid())
        shownHost = server.authority().toUtf8();
    return server;
}

QByteArray formPart(const QString& fileName, const QByteArray& content, const QByteArray& moreHeaders) {
    return "--edge\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"\r\n" +
           moreHeaders + "\r\n" + content + "\r\n";
}

QByteArray formEnd() {
    return "--edge--\r\n";
}

QByteArray postHead(qint64 bodyLength, const QByteArray& contentType, const QByteArray& moreHeaders) {
    return "POST / HTTP/1.1\r\nHost: " + shownHost + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(bodyLength) + "\r\n" + moreHeaders + "\r\n";
}

QByteArray getRequest(const QByteArray& path, const QByteArray& moreHeaders) {
    return "GET " + path + " HTTP/1.1\r\nHost: " + shownHost + "\r\n" + moreHeaders + "\r\n";
}

QStringList importedTitles() {
    QStringList titles;
    for (const BookPtr& book : PLVBookMarkDataManager::sharedInstance().localBooksArray())
        titles << book->bookName;
    return titles;
}

bool noUploadIsLeft() {
    return QDir(PLVFileManager::sharedInstance().getLocalTransportCacheDir()).isEmpty();
}

QStringList uploadsLeft() {
    const QDir uploads(PLVFileManager::sharedInstance().getLocalTransportCacheDir());
    QStringList files;
    QDirIterator entries(uploads.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
        files << uploads.relativeFilePath(entries.next());
    return files;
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

QString Connection::message() {
    QByteArray reply;
    // The head is read whole, and the body to its announced length.
    qint64 length = -1;
    EXPECT_TRUE(waitWithoutTime([&] {
        reply += m_socket.readAll();
        const qsizetype headEnd = reply.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        if (length < 0) {
            for (const QByteArray& line : reply.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
        }
        return reply.size() >= headEnd + 4 + length || m_socket.state() == QAbstractSocket::UnconnectedState;
    }));
    m_head = reply.left(reply.indexOf("\r\n\r\n"));
    return QString::fromUtf8(reply.mid(reply.indexOf("\r\n\r\n") + 4));
}

QByteArray Connection::header(const QByteArray& name) const {
    for (const QByteArray& line : m_head.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

bool Connection::isClosed() {
    m_socket.readAll();
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

int request(const QUrl& server, const QByteArray& bytes) {
    Connection connection(server);
    connection.send(bytes);
    return connection.status();
}

int upload(const QUrl& server, const QString& fileName, const QByteArray& content) {
    Connection connection(server);
    beginUpload(connection, fileName, content);
    return connection.status();
}

void beginUpload(Connection& connection, const QString& fileName, const QByteArray& content) {
    const QByteArray body = formPart(fileName, content) + formEnd();
    connection.send(postHead(body.size()) + body);
}

} // namespace pelio::test::uploads
