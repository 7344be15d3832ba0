#pragma once

#include "Content/Download/DownloadTypes.h"

#include <QObject>
#include <QUrl>

namespace pelio {

class ResumableDownload;

// The download of one file, which can be stopped and continued. It reports nothing more of a transfer once that has
// finished, failed or been stopped. Main thread only.
class PLVCommonDownloadTask : public QObject {
    Q_OBJECT

public:
    // Task ids come from outside. One that cannot name a file is replaced by its digest.
    static QString fileNameForTaskID(const QString& taskID);
    // Deletes what a task with this destination has finished, under whichever extension.
    static void removeFiles(const QString& destinationPath, const QString& playUrl);

    PLVCommonDownloadTask(QString taskID, QUrl sourceURL, QString destinationPath, QObject* parent);

    const QString& taskID() const { return m_taskID; }
    PLVDownloadStatus status() const { return m_status; }
    void setStatus(PLVDownloadStatus status);
    PLVDownloadFileType type() const { return m_type; }
    // These two count the running transfer alone, so they start low again after a resume.
    double progress() const { return m_progress; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    // The finished file: the destination, with an extension added for text, sound and pictures.
    const QString& playUrl() const { return m_playUrl; }

    // Only a waiting task starts. It finishes at once when its destination exists.
    void start();
    // Keeps the partial data.
    void stop();
    // Stops, and deletes the file and the partial data.
    void clear();

signals:
    void started();
    // At most once per whole percent.
    void progressed();
    void statusChanged();
    void finished();
    void failed();

private:
    void didReceiveResponse(const QString& contentType, qint64 contentLength);
    void didProgress(qint64 transferredBytes, qint64 fileLength);
    void didEnd(bool succeeded);
    QString extensionForType() const;
    void dropTransfer();

    QString m_taskID;
    QUrl m_sourceURL;
    QString m_destinationPath;
    QString m_playUrl;
    PLVDownloadStatus m_status = PLVDownloadStatus::Waiting;
    PLVDownloadFileType m_type = PLVDownloadFileType::Unclassified;
    double m_progress = 0;
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = 0;
    ResumableDownload* m_transfer = nullptr;
};

} // namespace pelio
