#pragma once

#include <QString>

#include <limits>

namespace pelio {

// What an archive may hold, beyond which it counts as a bad one.
struct ZipLimits {
    quint64 totalBytes = std::numeric_limits<quint64>::max();
    int entries = std::numeric_limits<int>::max();
};

// Unpacks a ZIP archive into a directory, keeping its paths and replacing files of the same names. Nothing there is
// touched unless the whole archive is sound: not empty, every checksum right, no link, no path that leads outside, no
// more entries or bytes than the limits allow, and no more bytes than the disk has room for. Slow; meant for a worker.
bool unpackZipPackage(const QString& archivePath, const QString& directory, const ZipLimits& limits = {});

// Whether the file opens as a ZIP archive at all; says nothing of its entries.
bool opensAsZipArchive(const QString& archivePath);

} // namespace pelio
