#include "App/Process/SingleInstance.h"

#include "CommonLibs/Utilities/Text.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>

namespace pelio {
namespace {

constexpr int kHandOverTimeoutMs = 5000;
constexpr int kRetryPauseMs = 50;

} // namespace

SingleInstance::SingleInstance(const QString& dataDirectory)
    : m_lockPath(dataDirectory + "/.lock"),
      m_socketName("pelio-" + md5HexString(QFileInfo(dataDirectory).canonicalFilePath()).left(16)) {}

bool SingleInstance::claim(std::function<void(const QString&)> receiver) {
    // Never closed: the system releases the lock with the process.
    const int lock = ::open(QFile::encodeName(m_lockPath), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return false;

    QLocalServer::removeServer(m_socketName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_socketName);
    QObject::connect(&m_server, &QLocalServer::newConnection, [this, receiver = std::move(receiver)] {
        QLocalSocket* socket = m_server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::disconnected, [socket, receiver] {
            socket->deleteLater();
            receiver(QString::fromUtf8(socket->readAll()));
        });
    });
    return true;
}

bool SingleInstance::handOver(const QString& argument) {
    const QDeadlineTimer deadline(kHandOverTimeoutMs);
    QLocalSocket socket;
    // The first process may have the lock and not be listening yet.
    for (socket.connectToServer(m_socketName); !socket.waitForConnected(kRetryPauseMs);
         socket.connectToServer(m_socketName)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(argument.toUtf8());
    return argument.isEmpty() || socket.waitForBytesWritten(kHandOverTimeoutMs);
}

} // namespace pelio
