#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

namespace pelio {

// The usage log on disk: a file that grows, and a full one that waits for its upload. Use it from one serial queue.
class StatLogFiles {
public:
    StatLogFiles(QString logPath, QString backupPath);

    // A full log first becomes the backup, in the place of an older full one.
    void append(const QJsonArray& records);

    // The text to upload, from the backup when there is one. Nothing when there is nothing worth sending.
    std::optional<QString> beginUpload();
    // Removes the records that beginUpload gave, wherever they are by now, and none that came after them.
    void removeUploaded();

private:
    void rotate();

    QString m_logPath;
    QString m_backupPath;
    // The uploaded records are the first m_uploadCount of this file; empty once a rotation has dropped them.
    QString m_uploadPath;
    qsizetype m_uploadCount = 0;
};

} // namespace pelio
