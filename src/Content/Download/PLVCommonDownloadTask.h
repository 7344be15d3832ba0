#pragma once

#include "Content/Download/DownloadTypes.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace pelio {

class PLVDownloadCoreManager;
class ResumableDownload;

// The download of one file, which can be stopped and continued. It reports nothing more of a transfer once that has
// finished, failed or been stopped. Main thread only.
class PLVCommonDownloadTask : public QObject {
    Q_OBJECT

public:
    // Task ids come from outside. One that cannot name a file is replaced by its digest.
    static QString fileNameForTaskID(const QString& taskID);
    // Where a task of this id writes when it is given no directory of its own: the download cache.
    static QString defaultDestinationForTaskID(const QString& taskID);
    // Deletes what a task with this destination has finished, under whichever extension.
    static void removeFiles(const QString& destinationPath, const QString& playUrl);

    // `taskDir` is the folder of the task's own when its caller named one, empty otherwise.
    PLVCommonDownloadTask(QString taskID, QUrl sourceURL, QString destinationPath, QString taskDir, QObject* parent);

    // A task of the same id, destination, source, status, progress and kinds of file, that reports to the same manager.
    // It has no transfer running, since two would write one partial file: it goes on from the partial data when it is
    // started.
    std::unique_ptr<PLVCommonDownloadTask> copy(QObject* parent) const;
    // The manager that hears of the task's life; null for a task of nobody's.
    PLVDownloadCoreManager* delegate() const { return m_delegate; }

    const QString& taskID() const { return m_taskID; }
    const QUrl& sourceURL() const { return m_sourceURL; }
    const QString& downloadDestinationPath() const { return m_destinationPath; }
    const QString& taskDir() const { return m_taskDir; }
    PLVDownloadStatus status() const { return m_status; }
    void setStatus(PLVDownloadStatus status);
    PLVDownloadFileType type() const { return m_type; }
    // Why the last transfer failed; None while none has.
    PLVDownloadFailure failure() const { return m_failure; }
    // The server's word for the file, from the last answer.
    const QString& contentType() const { return m_contentType; }
    // These two count the running transfer alone, so they start low again after a resume.
    double progress() const { return m_progress; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    // The finished file: the destination, with an extension added for text, sound and pictures.
    const QString& playUrl() const { return m_playUrl; }
    // Where the finished file came from in the end, after any redirection; empty when no request was needed.
    const QUrl& redirectURL() const { return m_redirectURL; }

    // Only a waiting task starts. It finishes at once when its destination exists.
    void start();
    // Waits again, deletes the file it had finished and starts at once.
    void restart();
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
    QString m_taskDir;
    QString m_playUrl;
    QString m_contentType;
    QUrl m_redirectURL;
    PLVDownloadStatus m_status = PLVDownloadStatus::Waiting;
    PLVDownloadFileType m_type = PLVDownloadFileType::Unclassified;
    PLVDownloadFailure m_failure = PLVDownloadFailure::None;
    double m_progress = 0;
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = 0;
    ResumableDownload* m_transfer = nullptr;
    QPointer<PLVDownloadCoreManager> m_delegate;

    friend class PLVDownloadCoreManager;
};

} // namespace pelio
