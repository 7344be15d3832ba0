#pragma once

#include "Platform/System/Notification.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelio {

enum class FileAccess { Default, OwnerOnly };

// Posted on the main thread after a write found the disk full, so that the user can be told once for a burst.
inline constexpr Notification<> kStorageFull{"Files.StorageFull"};

// Whether `bytes` more fit where the app keeps its data. A disk whose free space cannot be told is taken to have room.
bool hasRoomFor(qint64 bytes);
// Whether a failed write's error number means that the disk, the quota or the file size limit is full.
bool isStorageFullError(int error);
// Posts kStorageFull on a later turn of the main loop. Callable from any thread.
void reportStorageFull();

// Replaces the file in one step, making its directory if need be. On failure the old file stays as it was.
bool writeFileAtomically(const QString& path, const QByteArray& content, FileAccess access = FileAccess::Default);
std::optional<QByteArray> readFile(const QString& path);

enum class Durability {
    Now,  // the copy is on the disk when the call returns
    Soon, // a worker waits for the disk: for a copy of a file that stays where it is, and so can be copied again
};

// Copies a file over whatever file is at `to`, which changes only once the copy is whole.
bool copyFileReplacing(const QString& from, const QString& to, Durability durability = Durability::Now);
// Moves a file over whatever file is at `to`, in one step, also from another file system.
bool moveFileReplacing(const QString& from, const QString& to);
// Removes a file or a whole directory without following links. True when nothing is left at `path`.
bool removePath(const QString& path);
// Renames a file that cannot be read to "<name>.damaged" (numbered if taken), so that it is never overwritten.
void setAsideDamagedFile(const QString& path);

// Whether an id from outside may name a file: not empty, "." or "..", and without separator, backslash or NUL.
bool isPlainPathComponent(const QString& name);

} // namespace pelio
