/*
 * Builds the archive in a temporary file through minizip, then reads it back into memory.
 */
#include "server/ZipWriter.h"

#include <QTemporaryFile>

#include <minizip/zip.h>

namespace pelio::server {
namespace {

bool addEntry(zipFile archive, const ZipEntry& entry) {
    zip_fileinfo info{};
    // A fixed date, not the clock's, keeps the bytes equal for equal entries.
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 2000;
    // The mode goes in the upper 16 bits: 0100644 becomes 0x81A40000.
    info.external_fa = static_cast<uLong>(entry.unixMode) << 16;

    return zipOpenNewFileInZip(archive, entry.path.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                               Z_DEFLATED, Z_BEST_SPEED) == ZIP_OK &&
           zipWriteInFileInZip(archive, entry.content.constData(), static_cast<unsigned>(entry.content.size())) ==
               ZIP_OK &&
           zipCloseFileInZip(archive) == ZIP_OK;
}

} // namespace

QByteArray zipArchive(const QList<ZipEntry>& entries) {
    QTemporaryFile file;
    const zipFile archive =
        file.open() ? zipOpen64(QFile::encodeName(file.fileName()).constData(), APPEND_STATUS_CREATE) : nullptr;
    if (!archive)
        return {};

    const bool isWritten =
        std::ranges::all_of(entries, [archive](const ZipEntry& entry) { return addEntry(archive, entry); });
    // zipClose() stands first so that it runs even after a failed entry, and completes the file
    // before readAll().
    return zipClose(archive, nullptr) == ZIP_OK && isWritten ? file.readAll() : QByteArray();
}

} // namespace pelio::server
