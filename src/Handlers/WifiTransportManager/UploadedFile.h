#pragma once

#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <QFile>

namespace pelio {

// One file on its way in, in a directory of its own below the upload directory. It tells the app of its start, its
// progress and its end. One that is destroyed unfinished counts as interrupted: what came of it is kept in the upload
// directory under its own name, offered to nobody, until a later file of that name replaces it.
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
    // For a file that the disk has no room for: nothing of it is kept.
    void discardPart();

private:
    QByteArray decoded(QByteArrayView piece);
    // Where an interrupted file of this name is kept.
    static QString keptPath(const QString& name);
    // Moves what came of an interrupted file there; gives the path, empty when nothing could be kept.
    static QString keep(const QString& path);

    QFile m_file;
    QByteArray m_encoding;
    QByteArray m_undecoded;
    bool m_isFinished = false;
    bool m_keepsPart = true;
};

} // namespace pelio
