#pragma once

#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <QFile>

namespace pelio {

// One file on its way in, in a directory of its own below the upload directory. It tells the app of its start, its
// progress and its end; one that is destroyed unfinished is deleted and counts as interrupted.
class UploadedFile {
public:
    // The last component of a browser's file name; empty when that cannot name a file.
    static QString safeName(const QString& browserName);
    // Removes a received file, if it is still there, and its directory.
    static void discard(const QString& path);

    UploadedFile(const QString& name, const QByteArray& transferEncoding);
    ~UploadedFile();

    // Both are false when the disk refuses.
    bool append(QByteArrayView piece, double progress);
    bool finish();
    // Gives the finished file to the app, which tells `answer` what became of it.
    void handOver(const ImportAnswer& answer);

private:
    QByteArray decoded(QByteArrayView piece);

    QFile m_file;
    QByteArray m_encoding;
    QByteArray m_undecoded;
    int m_reportedPercent = -1;
    bool m_isFinished = false;
};

} // namespace pelio
