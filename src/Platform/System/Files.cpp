#include "Platform/System/Files.h"

#include "Platform/System/Log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace pelio {
namespace {

bool makeParentDirectory(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

bool copyAtomically(const QString& from, const QString& to) {
    constexpr qint64 kBlockSize = 1 << 20;
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlockSize);
        if (block.isEmpty() || target.write(block) != block.size())
            return false;
    }
    return target.flush() && target.commit();
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& content, FileAccess access) {
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    const bool written = makeParentDirectory(path) && file.open(QIODevice::WriteOnly) &&
                         (access == FileAccess::Default || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) &&
                         file.write(content) == content.size() && file.flush() && file.commit();
    if (!written)
        Log::error("Files", QString("cannot write %1: %2").arg(path, file.errorString()));
    return written;
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool moveFileReplacing(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !makeParentDirectory(to))
        return false;
    if (std::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0)
        return true;
    if (errno != EXDEV || !copyAtomically(from, to))
        return false;
    QFile::remove(from);
    return true;
}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return true;
    return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

void setAsideDamagedFile(const QString& path) {
    QString aside = path + ".damaged";
    for (int number = 2; QFile::exists(aside); ++number)
        aside = path + ".damaged" + QString::number(number);
    if (QFile::rename(path, aside))
        Log::warning("Files", QString("%1 was damaged and is kept as %2").arg(path, aside));
}

bool isPlainPathComponent(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(QChar::Null);
}

} // namespace pelio
