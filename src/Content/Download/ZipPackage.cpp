#include "Content/Download/ZipPackage.h"

#include "Platform/System/Device.h"
#include "Platform/System/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace pelio {
namespace {

struct Entry {
    QString path; // relative, and normalised
    bool isDirectory = false;
    quint64 size = 0;
};

std::optional<Entry> currentEntry(unzFile archive) {
    unz_file_info64 info{};
    std::array<char, 1024> name{};
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= name.size())
        return std::nullopt;

    // The upper half of the attributes holds the Unix mode.
    if (S_ISLNK(info.external_fa >> 16))
        return std::nullopt;

    const QString given = QString::fromUtf8(name.data(), static_cast<qsizetype>(info.size_filename));
    const QString path = QDir::cleanPath(given);
    const bool isDirectory = given.endsWith('/');
    const bool staysInside = std::ranges::all_of(path.split('/'), isPlainPathComponent);
    if (!staysInside && !(isDirectory && path == "."))
        return std::nullopt;
    return Entry{path, isDirectory, info.uncompressed_size};
}

bool makeDirectoryFor(const QString& path) {
    return QDir().mkpath(QFileInfo(path).path());
}

bool extractCurrentEntry(unzFile archive, quint64 size, const QString& path) {
    QFile file(path);
    if (!makeDirectoryFor(path) || !file.open(QIODevice::WriteOnly) || unzOpenCurrentFile(archive) != UNZ_OK)
        return false;

    std::array<char, 64 * 1024> block;
    quint64 written = 0;
    int count = 0;
    while ((count = unzReadCurrentFile(archive, block.data(), block.size())) > 0) {
        written += count;
        if (written > size)
            return false;
        if (file.write(block.data(), count) != count) {
            if (!hasRoomFor(count))
                reportStorageFull();
            return false;
        }
    }
    // Closing the entry compares its checksum.
    return count == 0 && written == size && unzCloseCurrentFile(archive) == UNZ_OK && file.flush();
}

// Gives the relative paths of the files; none when anything is wrong.
QSet<QString> extractAll(const QString& archivePath, const QString& directory, const ZipLimits& limits) {
    const unzFile archive = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!archive)
        return {};
    const auto closer = qScopeGuard([archive] { unzClose(archive); });
    unz_global_info64 contents{};
    if (unzGetGlobalInfo64(archive, &contents) != UNZ_OK ||
        contents.number_entry > static_cast<quint64>(std::max(limits.entries, 0)))
        return {};

    // Each entry's declared size counts against both; its extraction stops at that size.
    auto room = std::min(static_cast<quint64>(std::max<qint64>(Device::freeDiskSpace(), 0)), limits.totalBytes);
    int entries = 0;
    QSet<QString> files;
    int status = unzGoToFirstFile(archive);
    for (; status == UNZ_OK; status = unzGoToNextFile(archive)) {
        const std::optional<Entry> entry = currentEntry(archive);
        if (!entry || entry->size > room || ++entries > limits.entries)
            return {};
        if (entry->isDirectory)
            continue;
        if (!extractCurrentEntry(archive, entry->size, directory + '/' + entry->path))
            return {};

        room -= entry->size;
        files.insert(entry->path);
    }
    return status == UNZ_END_OF_LIST_OF_FILE ? files : QSet<QString>();
}

// --- Putting the unpacked files in place ---

constexpr auto kAsideSuffix = "-old";

std::atomic<int> simulatedFaultStep{0};

// Counts the steps of one unpacking that change the disk, and fails the one that a trial asks for.
class Steps {
public:
    bool next() { return ++m_done != simulatedFaultStep; }

private:
    int m_done = 0;
};

QString siblingPrefix(const QFileInfo& directory) {
    return '.' + directory.fileName() + ".unpacking-";
}

// What an unpacking that was cut short left beside the directory. Its old files, set aside while the new ones moved
// in, go back in place when the directory is missing.
void clearLeftovers(const QFileInfo& directory) {
    const QDir parent = directory.dir();
    const QStringList leftovers = parent.entryList(
        {siblingPrefix(directory) + '*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers) {
        const QString path = parent.filePath(name);
        if (name.endsWith(kAsideSuffix) && !QFileInfo::exists(directory.filePath()) &&
            QDir().rename(path, directory.filePath()))
            continue;
        removePath(path);
    }
}

bool linkOrCopy(const QString& from, const QString& to) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // A file system without hard links gets a copy.
    return (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP) && copyFileReplacing(from, to);
}

QStringList filesUnder(const QString& root) {
    QStringList paths;
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << QDir(root).relativeFilePath(files.next());
    return paths;
}

// Whether the package holds the path, or a file where the path would need a directory.
bool isReplaced(QString path, const QSet<QString>& packaged) {
    for (; !path.isEmpty(); path.truncate(std::max<qsizetype>(path.lastIndexOf('/'), 0))) {
        if (packaged.contains(path))
            return true;
    }
    return false;
}

// The directory's other files join the new ones, as links to the same files.
bool carryOver(const QString& directory, const QString& staging, const QSet<QString>& packaged, Steps& steps) {
    for (const QString& path : filesUnder(directory)) {
        const QString target = staging + '/' + path;
        if (isReplaced(path, packaged) || QFileInfo(target).isDir())
            continue;
        if (!steps.next() || !makeDirectoryFor(target) || !linkOrCopy(directory + '/' + path, target))
            return false;
    }
    return true;
}

// Swaps the two in one step where the file system can. Elsewhere the directory is first set aside, where an unpacking
// cut short between the two renames finds it again. Gives where the old directory is now.
std::optional<QString> trade(const QString& staging, const QString& directory, Steps& steps) {
    if (!steps.next())
        return std::nullopt;
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(directory);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return staging;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return std::nullopt;

    const QString aside = staging + kAsideSuffix;
    if (!QDir().rename(directory, aside))
        return std::nullopt;
    if (QDir().rename(staging, directory))
        return aside;
    QDir().rename(aside, directory);
    return std::nullopt;
}

bool isSameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    return ::lstat(QFile::encodeName(first).constData(), &a) == 0 &&
           ::lstat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A chapter stored into the old directory while the package was being unpacked is moved over.
void takeLateFiles(const QString& old, const QString& directory, const QSet<QString>& packaged) {
    for (const QString& path : filesUnder(old)) {
        const QString target = directory + '/' + path;
        if (!isReplaced(path, packaged) && !isSameFile(old + '/' + path, target))
            moveFileReplacing(old + '/' + path, target);
    }
}

} // namespace

bool unpackZipPackage(const QString& archivePath, const QString& directory, const ZipLimits& limits) {
    if (directory.isEmpty())
        return false;
    const QFileInfo target(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()));
    // Beside the directory, on the same file system, so that it can trade places with it.
    clearLeftovers(target);
    if (!QDir().mkpath(target.filePath()))
        return false;
    const QTemporaryDir staging(target.dir().filePath(siblingPrefix(target) + "XXXXXX"));
    if (!staging.isValid())
        return false;

    const QSet<QString> packaged = extractAll(archivePath, staging.path(), limits);
    Steps steps;
    if (packaged.isEmpty() || !carryOver(target.filePath(), staging.path(), packaged, steps))
        return false;
    QFile::setPermissions(staging.path(), QFileInfo(target.filePath()).permissions());
    const std::optional<QString> old = trade(staging.path(), target.filePath(), steps);
    if (!old)
        return false;
    takeLateFiles(*old, target.filePath(), packaged);
    // The staging directory, which goes with its object, now holds the old files; a directory set aside goes here.
    if (*old != staging.path())
        removePath(*old);
    return true;
}

void simulateUnpackingFault(std::optional<int> step) {
    simulatedFaultStep = step.value_or(0);
}

bool opensAsZipArchive(const QString& archivePath) {
    const unzFile archive = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!archive)
        return false;
    unzClose(archive);
    return true;
}

} // namespace pelio
