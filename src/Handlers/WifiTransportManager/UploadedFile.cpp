/*
 * Receives one upload piece by piece: the constructor makes the directory and file, append()
 * decodes and writes, and finish() closes the file. The outcome rests on m_isFinished: after a
 * successful finish() the destructor leaves the file alone, otherwise it keeps or discards the
 * part and reports the interruption. Notices to the app go through postOnMain, so they are posted
 * on the main thread whichever thread the upload runs on.
 */
#include "Handlers/WifiTransportManager/UploadedFile.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"

#include <QTemporaryDir>

#include <cerrno>
#include <utility>

namespace pelio {
namespace {

template <class Payload>
void postOnMain(const Notification<Payload>& notification, Payload payload) {
    // The payload is captured by value, since the UploadedFile may be gone by the time this runs.
    onMain(processOwner(), [notification, payload] { notification.post(payload); });
}

} // namespace

QString UploadedFile::safeName(const QString& browserName) {
    // Backslashes count as separators too: "C:\pics\a.jpg" gives "a.jpg", and a name that ends in
    // a slash gives an empty one.
    const QString name = QString(browserName).replace('\\', '/').section('/', -1);
    const bool hasControl =
        std::any_of(name.begin(), name.end(), [](QChar unit) { return unit.category() == QChar::Other_Control; });
    return isPlainPathComponent(name) && !hasControl ? name : QString();
}

void UploadedFile::discard(const QString& path) {
    QFile::remove(path);
    // rmdir removes just an empty directory, so the file has to go first.
    QDir().rmdir(QFileInfo(path).path());
}

QString UploadedFile::keptPath(const QString& name) {
    return PLVFileManager::sharedInstance().getLocalTransportCacheDir() + '/' + name;
}

UploadedFile::UploadedFile(const QString& name, const QByteArray& transferEncoding)
    : m_encoding(transferEncoding.trimmed().toLower()) {
    QFile::remove(keptPath(name));
    QTemporaryDir directory(PLVFileManager::sharedInstance().getLocalTransportCacheDir() + "/XXXXXXXX");
    // The directory must outlive this local object; discard() or keep() removes it later.
    directory.setAutoRemove(false);
    if (directory.isValid()) {
        m_file.setFileName(directory.filePath(name));
        // Unbuffered, so that a full disk shows in the write that hits it. If the directory or the
        // file could not be made, m_file stays closed, and append() and finish() return false.
        m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    postOnMain(kNewTransportBook, {m_file.fileName(), 0});
}

UploadedFile::~UploadedFile() {
    if (m_isFinished)
        return;
    // Asked before close(), which would make it false. After a failed finish() the file is already
    // closed, so its part is discarded.
    const bool wasOpen = m_file.isOpen();
    m_file.close();
    const QString path = m_file.fileName();
    QString kept;
    if (wasOpen && m_keepsPart)
        kept = keep(path);
    else if (!path.isEmpty())
        discard(path);
    postOnMain(kTransportBookInterruption, kept);
}

// A file of the same name that is still on its way in has a directory of its own, and is not touched.
QString UploadedFile::keep(const QString& path) {
    const QString kept = keptPath(QFileInfo(path).fileName());
    // QFile::rename does not overwrite, so an older part of this name has to go first.
    QFile::remove(kept);
    if (!QFile::rename(path, kept)) {
        discard(path);
        return {};
    }
    QDir().rmdir(QFileInfo(path).path());
    return kept;
}

bool UploadedFile::append(QByteArrayView piece, double progress) {
    // Only the end of the part says that the file is complete, however large the body.
    constexpr double kAlmostComplete = 0.999;
    const QByteArray bytes = decoded(piece);
    if (!m_file.isOpen())
        return false;
    // Cleared so that an error left by an earlier call is not taken for a full disk.
    errno = 0;
    if (m_file.write(bytes) == bytes.size()) {
        // A progress of 1 is sent as 0.999; the full 1 comes from handOver(), together with the
        // answer.
        postOnMain(kTransportBookProgressChanged, {m_file.fileName(), std::min(progress, kAlmostComplete)});
        return true;
    }
    if (isStorageFullError(errno))
        reportStorageFull();
    return false;
}

bool UploadedFile::finish() {
    m_isFinished = m_file.isOpen() && m_file.flush();
    m_file.close();
    return m_isFinished;
}

void UploadedFile::discardPart() {
    m_keepsPart = false;
}

void UploadedFile::handOver(const ImportAnswer& answer) {
    postOnMain(kTransportBookProgressChanged, {m_file.fileName(), 1, answer});
}

// Browsers send files as they are. For other clients, a unit that is split between two pieces waits for its rest.
QByteArray UploadedFile::decoded(QByteArrayView piece) {
    QByteArray text = std::exchange(m_undecoded, {}).append(piece);
    const auto holdBack = [&](qsizetype count) {
        m_undecoded = text.right(count);
        text.chop(count);
    };
    if (m_encoding == "base64") {
        // Line breaks go before the count, because base64 decodes in groups of four characters: of
        // 10 left, 8 are decoded and 2 wait for the next piece.
        text.removeIf([](char byte) { return byte <= ' '; });
        holdBack(text.size() % 4);
        return QByteArray::fromBase64(text);
    }
    if (m_encoding == "quoted-printable") {
        // An escape is "=" and two more characters. A piece that ends in "=" holds back one
        // character, and one that ends in "=4" holds back two.
        holdBack(text.endsWith('=') ? 1 : text.size() > 1 && text.right(2).startsWith('=') ? 2 : 0);
        // Soft line breaks are dropped first; what remains has the form of percent encoding with
        // "=" in place of "%".
        return QByteArray::fromPercentEncoding(text.replace("=\r\n", ""), '=');
    }
    return text;
}

} // namespace pelio
