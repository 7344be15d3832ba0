#pragma once

#include <QString>

namespace pelio {

// Unpacks a ZIP archive into a directory, keeping its paths and replacing files of the same names. Nothing there is
// touched unless the whole archive is sound: not empty, every checksum right, no link, no path that leads outside, and
// no more bytes than the disk has room for. Slow; meant for a worker.
bool unpackZipPackage(const QString& archivePath, const QString& directory);

} // namespace pelio
