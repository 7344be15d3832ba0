#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelio {

enum class FileAccess { Default, OwnerOnly };

// Replaces the file in one step, making its directory if need be. On failure the old file stays as it was.
bool writeFileAtomically(const QString& path, const QByteArray& content, FileAccess access = FileAccess::Default);
std::optional<QByteArray> readFile(const QString& path);

// Moves a file over whatever file is at `to`, in one step, also from another file system.
bool moveFileReplacing(const QString& from, const QString& to);
// Removes a file or a whole directory without following links. True when nothing is left at `path`.
bool removePath(const QString& path);
// Renames a file that cannot be read to "<name>.damaged" (numbered if taken), so that it is never overwritten.
void setAsideDamagedFile(const QString& path);

// Whether an id from outside may name a file: not empty, "." or "..", and without separator, backslash or NUL.
bool isPlainPathComponent(const QString& name);

} // namespace pelio
