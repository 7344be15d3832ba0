#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pelio::server {

struct ZipEntry {
    QString path;
    QByteArray content;
    quint32 unixMode = 0100644;
};

// A ZIP archive of the entries, the same bytes every time, so that its ranges fit together. Empty on failure.
QByteArray zipArchive(const QList<ZipEntry>& entries);

} // namespace pelio::server
