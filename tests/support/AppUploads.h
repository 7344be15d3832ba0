#pragma once

#include <QTcpSocket>
#include <QUrl>

// Plays the browser of the Wi-Fi import, byte by byte.
namespace pelio::test::uploads {

// Opens the sheet through the shelf's menu and gives the address that it shows; empty when the server is off. The
// requests below name that address as their Host, as a browser that was given it would.
QUrl openSheet();

QByteArray formPart(const QString& fileName, const QByteArray& content, const QByteArray& moreHeaders = {});
QByteArray formEnd();
QByteArray postHead(qint64 bodyLength, const QByteArray& contentType = "multipart/form-data; boundary=edge",
                    const QByteArray& moreHeaders = {});
QByteArray getRequest(const QByteArray& path, const QByteArray& moreHeaders = {});

// The titles of the books imported so far.
QStringList importedTitles();
// Whether the upload directory is empty.
bool noUploadIsLeft();
// The files in it, by their paths below it.
QStringList uploadsLeft();

// A request under way.
class Connection {
public:
    explicit Connection(const QUrl& server);

    void send(const QByteArray& bytes);
    void cut() { m_socket.abort(); }
    // Waits for the reply, and lets the app take note of the request.
    int status();
    // The body of the reply, after status().
    QString message();
    // A field of the reply's head, after message().
    QByteArray header(const QByteArray& name) const;
    bool isClosed();

private:
    QTcpSocket m_socket;
    QByteArray m_head;
};

// Both give the HTTP status.
int request(const QUrl& server, const QByteArray& bytes);
int upload(const QUrl& server, const QString& fileName, const QByteArray& content);
// Starts an upload whose answer waits for the user.
void beginUpload(Connection& connection, const QString& fileName, const QByteArray& content);

} // namespace pelio::test::uploads
