#include "Content/Download/ZipPackage.h"

#include "Platform/System/Device.h"
#include "Platform/System/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <array>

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

} // namespace

bool unpackZipPackage(const QString& archivePath, const QString& directory, const ZipLimits& limits) {
    // On the same file system, so that each file arrives by a rename; and inside the directory, so that what a killed
    // process leaves behind goes with it.
    if (directory.isEmpty() || !QDir().mkpath(directory))
        return false;
    const QTemporaryDir staging(directory + "/.unpacking-XXXXXX");
    if (!staging.isValid())
        return false;

    const QSet<QString> files = extractAll(archivePath, staging.path(), limits);
    return !files.isEmpty() && std::ranges::all_of(files, [&](const QString& file) {
        const QString target = directory + '/' + file;
        return makeDirectoryFor(target) && moveFileReplacing(staging.filePath(file), target);
    });
}

bool opensAsZipArchive(const QString& archivePath) {
    const unzFile archive = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!archive)
        return false;
    unzClose(archive);
    return true;
}

} // namespace pelio
