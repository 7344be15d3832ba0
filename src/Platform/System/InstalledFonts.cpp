/*
 * Searches the system's font directories in order, subdirectories included, and returns the first
 * match, so an earlier directory wins over a later one.
 */
#include "Platform/System/InstalledFonts.h"

#include <QDirIterator>
#include <QStandardPaths>

namespace pelio {

QString installedFontFile(const QString& fileName) {
    for (const QString& directory : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        QDirIterator files(directory, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (files.hasNext())
            return files.next();
    }
    return {};
}

} // namespace pelio
