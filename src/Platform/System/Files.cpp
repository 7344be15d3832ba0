/*
 * Replaces files so that a reader finds either the old content or the whole new one: the bytes go
 * to a temporary file beside the target, and a rename puts it in place. Free space is checked
 * through Device before a write or copy begins. A full disk, found then or on the way, is logged
 * in failedToWrite() and announced from the main thread. A copy may leave the wait for the disk to
 * a background queue, and a move falls back to a copy between file systems.
 */
#include "Platform/System/Files.h"

#include "Platform/System/Device.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelio {
namespace {

bool makeParentDirectory(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// Writes straight to the descriptor, so that the reason of a failure is known. A write that makes no progress on a
// regular file means there is no room left.
bool writeAll(int descriptor, const char* data, qint64 size, int& error) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, data, static_cast<size_t>(size));
        // A signal interrupted the call before any byte was written, so the same bytes are tried
        // again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            return false;
        }
        // A write may take only part of the data: if 4 of 10 bytes went out, the next round starts
        // 4 further on with 6 left.
        data += count;
        size -= count;
    }
    return true;
}

// Opens the hidden file that takes the place of `path` on commit.
bool openReplacement(QSaveFile& file, const QString& path, FileAccess access, int& error) {
    // Cleared first, since a step that fails without a system call would otherwise be reported
    // with the error of some earlier call.
    errno = 0;
    // Owner-only permissions are set while the file is still empty, so private content is never in
    // a file that others may open.
    const bool isOpen = makeParentDirectory(path) && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                        (access == FileAccess::Default || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    error = isOpen ? 0 : errno;
    return isOpen;
}

// Logs why a file could not be written and, when the disk is full, lets the user know.
bool failedToWrite(const QString& path, int error, const QString& reason) {
    Log::error("Files", QString("cannot write %1: %2").arg(path, error ? QString(std::strerror(error)) : reason));
    if (isStorageFullError(error))
        reportStorageFull();
    return false;
}

bool commit(QSaveFile& file, const QString& path) {
    errno = 0;
    return file.commit() || failedToWrite(path, errno, file.errorString());
}

bool copyInto(QFile& source, int descriptor, int& error) {
    constexpr qint64 kBlockSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlockSize);
        // A block that is empty before the end means that reading failed. `error` then stays 0,
        // which makes failedToWrite() give the source's own message instead of an errno text.
        if (block.isEmpty() || !writeAll(descriptor, block.constData(), block.size(), error))
            return false;
    }
    return true;
}

constexpr Duration kSyncDelay = 2s;

void syncToDisk(const QByteArray& path) {
    // The directory is synced after the file, because the rename is recorded there: for "/a/b"
    // these are "/a/b" and "/a". One that cannot be opened is passed over.
    for (const QByteArray& synced : {path, QFile::encodeName(QFileInfo(QString::fromLocal8Bit(path)).path())}) {
        const int descriptor = ::open(synced.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }
}

// Like a commit, but the disk is waited for on a worker, a moment later: the rename is as atomic. Meanwhile the small
// writes that follow an import, such as those of the settings, do not queue behind a large copy on its way to disk.
bool copySyncingLater(QFile& source, const QString& to) {
    int error = 0;
    if (!makeParentDirectory(to))
        return failedToWrite(to, errno, {});
    // Made in the target's own directory, since a rename is atomic only within one file system.
    QTemporaryFile target(to + ".XXXXXX");
    // A temporary file starts out readable by its owner alone, so the usual permissions of a plain
    // file are given to it here.
    if (!target.open() ||
        !target.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return failedToWrite(to, errno, target.errorString());
    if (!copyInto(source, static_cast<int>(target.handle()), error))
        return failedToWrite(to, error, source.errorString());
    target.close();
    if (std::rename(QFile::encodeName(target.fileName()), QFile::encodeName(to)) != 0)
        return failedToWrite(to, errno, {});
    // Until here each early return lets the destructor delete the temporary file. After the rename
    // its old name no longer belongs to this copy.
    target.setAutoRemove(false);

    // Timers belong to the main thread, while the sync would block it: hence the way over the main
    // loop to a background queue. The path is captured by value because `to` may be gone by then.
    onMain(processOwner(), [path = QFile::encodeName(to)] {
        after(kSyncDelay, processOwner(), [path] { Queue::background().run([path] { syncToDisk(path); }); });
    });
    return true;
}

} // namespace

bool hasRoomFor(qint64 bytes) {
    const qint64 room = Device::freeDiskSpace();
    // An exact fit counts as room, and -1, the answer for an unknown amount, lets the write go
    // ahead.
    return room < 0 || bytes <= room;
}

bool isStorageFullError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

void reportStorageFull() {
    onMain(processOwner(), [] { kStorageFull.post(); });
}

bool writeFileAtomically(const QString& path, const QByteArray& content, FileAccess access) {
    if (path.isEmpty())
        return false;
    // Refused before a temporary file is made, and with ENOSPC, so that the user hears of it just
    // as when the disk fills up during the write.
    if (!hasRoomFor(content.size()))
        return failedToWrite(path, ENOSPC, {});

    QSaveFile file(path);
    int error = 0;
    if (!openReplacement(file, path, access, error))
        return failedToWrite(path, error, file.errorString());
    if (!writeAll(static_cast<int>(file.handle()), content.constData(), content.size(), error)) {
        file.cancelWriting();
        return failedToWrite(path, error, {});
    }
    return commit(file, path);
}

bool copyFileReplacing(const QString& from, const QString& to, Durability durability) {
    QFile source(from);
    if (to.isEmpty() || !source.open(QIODevice::ReadOnly))
        return false;
    // The old file at `to` keeps its space until the rename, so the whole size of the source must
    // be free even when it replaces a file just as large.
    if (!hasRoomFor(source.size()))
        return failedToWrite(to, ENOSPC, {});
    if (durability == Durability::Soon)
        return copySyncingLater(source, to);

    QSaveFile target(to);
    int error = 0;
    if (!openReplacement(target, to, FileAccess::Default, error))
        return failedToWrite(to, error, target.errorString());
    if (!copyInto(source, static_cast<int>(target.handle()), error)) {
        target.cancelWriting();
        return failedToWrite(to, error, source.errorString());
    }
    return commit(target, to);
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, which callers can tell from the nullopt of a file that
    // could not be opened.
    return file.readAll();
}

bool moveFileReplacing(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !makeParentDirectory(to))
        return false;
    if (std::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0)
        return true;
    // Only EXDEV, a target on another file system, is worth a copy. It uses Durability::Now, so
    // the new file is on the disk before the source is removed.
    if (errno != EXDEV || !copyFileReplacing(from, to))
        return false;
    QFile::remove(from);
    return true;
}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so links are asked about
    // separately.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return true;
    return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

void setAsideDamagedFile(const QString& path) {
    QString aside = path + ".damaged";
    // Tries "x.damaged", then "x.damaged2", "x.damaged3" and so on, which keeps the files set
    // aside earlier.
    for (int number = 2; QFile::exists(aside); ++number)
        aside = path + ".damaged" + QString::number(number);
    if (!QFile::rename(path, aside))
        return;
    Log::warning("Files", QString("%1 was damaged and is kept as %2").arg(path, aside));
    // What it holds is still the user's, ids and tokens perhaps among it.
    if (QFileInfo(aside).isFile())
        QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
}

bool isPlainPathComponent(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(QChar::Null);
}

} // namespace pelio
