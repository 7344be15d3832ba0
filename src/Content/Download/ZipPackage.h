#pragma once

#include <QString>

#include <limits>
#include <optional>

namespace pelio {

// What an archive may hold, beyond which it counts as a bad one.
struct ZipLimits {
    quint64 totalBytes = std::numeric_limits<quint64>::max();
    int entries = std::numeric_limits<int>::max();
};

// Unpacks a ZIP archive into a directory, keeping its paths: files of the same names are replaced, and the others
// stay. Nothing there is touched unless the whole archive is sound: not empty, every checksum right, no link, no path
// that leads outside, no more entries or bytes than the limits allow, and no more bytes than the disk has room for.
// The directory then changes whole: the archive is unpacked beside it, the files that stay are linked in, and the two
// trade places. A failure at any step leaves the directory as it was. Slow; meant for a worker. Two unpackings into
// one directory must not run at once.
bool unpackZipPackage(const QString& archivePath, const QString& directory, const ZipLimits& limits = {});

// For trials: the given step of every unpacking after the archive has been read (each file that stays, then the trade
// of places) fails, as a failing disk would. None ends that.
void simulateUnpackingFault(std::optional<int> step);

// Whether the file opens as a ZIP archive at all; says nothing of its entries.
bool opensAsZipArchive(const QString& archivePath);

} // namespace pelio
