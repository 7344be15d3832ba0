#include "App/Process/SingleInstance.h"

#include "CommonLibs/Utilities/Text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelio {
namespace {

constexpr int kRetryPauseMs = 50;
// Ends an argument, which can hold neither; the first process answers with it once the argument has been taken.
constexpr char kEnd = '\0';
constexpr char kTaken = '\1';
constexpr int kBacklog = 16;

bool isOutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

int openReserve() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDirectory)
    : m_lockPath(dataDirectory + "/.lock"),
      m_socketPath(QDir::tempPath() + "/pelio-" + md5HexString(QFileInfo(dataDirectory).canonicalFilePath()).left(16)) {
}

SingleInstance::~SingleInstance() {
    delete m_notifier;
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_socketPath));
    }
    if (m_reserve >= 0)
        ::close(m_reserve);
}

bool SingleInstance::claim(std::function<void(const QString&)> receiver) {
    // Never closed: the system releases the lock with the process.
    const int lock = ::open(QFile::encodeName(m_lockPath), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return false;
    m_receiver = std::move(receiver);

    // The lock is ours, so a socket left at the path is from a process that has ended.
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return true; // no hand-overs, but the process may run
    std::memcpy(address.sun_path, path.constData(), path.size());
    ::unlink(path);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t mask = ::umask(077); // only this user may hand over
    const bool isListening = m_listener >= 0 &&
                             ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                             ::listen(m_listener, kBacklog) == 0;
    ::umask(mask);
    if (!isListening)
        return true;
    keepReserve();
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { acceptWaiting(); });
    return true;
}

void SingleInstance::keepReserve() {
    if (m_reserve < 0)
        m_reserve = openReserve();
}

int SingleInstance::acceptOne() {
    const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (socket >= 0 || !isOutOfDescriptors(errno) || m_reserve < 0)
        return socket;
    ::close(m_reserve);
    m_reserve = -1;
    return ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

// A failed accept leaves the listener as it was: a process short of descriptors takes hand-overs again once it has
// some back.
void SingleInstance::acceptWaiting() {
    for (int socket = acceptOne(); socket >= 0; socket = acceptOne()) {
        auto* connection = new QLocalSocket(m_notifier); // ends with the listener
        connection->setSocketDescriptor(socket);
        auto received = std::make_shared<QByteArray>();
        QObject::connect(connection, &QLocalSocket::readyRead, [this, connection, received] {
            received->append(connection->readAll());
            const qsizetype end = received->indexOf(kEnd);
            if (end < 0)
                return;
            connection->disconnect();
            m_receiver(QString::fromUtf8(received->left(end)));
            connection->write(&kTaken, 1);
            connection->flush();
            connection->disconnectFromServer();
            connection->deleteLater();
            keepReserve();
        });
        QObject::connect(connection, &QLocalSocket::disconnected, [this, connection] {
            connection->deleteLater();
            keepReserve();
        });
    }
    keepReserve();
}

bool SingleInstance::handOver(const QString& argument, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    const auto remaining = [&] { return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)); };
    QLocalSocket socket;
    // The first process may have the lock and not be listening yet.
    for (socket.connectToServer(m_socketPath); !socket.waitForConnected(kRetryPauseMs);
         socket.connectToServer(m_socketPath)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(argument.toUtf8() + kEnd);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining()))
            return false;
    }
    while (!socket.bytesAvailable()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining()))
            return false;
    }
    return socket.read(1) == QByteArray(1, kTaken);
}

} // namespace pelio
