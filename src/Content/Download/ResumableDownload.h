#pragma once

#include "Content/Download/DownloadTypes.h"
#include "Platform/System/Clock.h"

#include <QFile>
#include <QObject>
#include <QUrl>

class QNetworkReply;

namespace pelio {

// Streams one file to the disk. The bytes gather in a partial file among the caches, which outlives a failure, a
// cancellation and the process, and replace the target only when they are complete. It starts when it is made;
// cancel() or deleting it (not from its own signals) ends it silently. Main thread only.
class ResumableDownload : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kSilenceLimit = 30s;

    // Only http and https addresses are.
    static bool canFetch(const QUrl& url);
    static void discardPartialData(const QUrl& url, const QString& targetPath);
    // Where the bytes of an unfinished download of `url` into `targetPath` wait.
    static QString partialDataPath(const QUrl& url, const QString& targetPath);

    ResumableDownload(const QUrl& url, const QString& targetPath, QObject* parent);
    ~ResumableDownload() override;

    void cancel();
    // Where the bytes came from in the end, after any redirection; empty until the server has answered.
    const QUrl& finalUrl() const { return m_finalUrl; }
    // Why it failed, in a few words for the log; empty unless it has.
    const QString& failure() const { return m_failure; }
    // NoAnswer when the server could not be reached or went silent; None unless it has failed.
    PLVDownloadFailure failureKind() const { return m_failureKind; }
    // A file that is, or is announced to be, larger than this fails, and its bytes are dropped. Set it before the
    // event loop runs again.
    void limitSizeTo(qint64 largestBytes) { m_largestBytes = largestBytes; }
    // Fails the transfer that has not ended this long after it began, however steadily its bytes come; what has
    // arrived waits for the next try.
    void limitDurationTo(Duration longest);

signals:
    // The server has agreed to send the file. The length is that of this reply, or -1.
    void responded(const QString& contentType, qint64 contentLength);
    // The bytes of this transfer alone, and the length of the whole file or -1.
    void progressed(qint64 transferredBytes, qint64 fileLength);
    void finished(bool succeeded);

private:
    void receive();
    bool acceptResponse();
    bool isTooLarge(qint64 bytes) const;
    void replyDidFinish();
    void restartWatchdog();
    void end(bool succeeded, const QString& failure = {}, PLVDownloadFailure kind = PLVDownloadFailure::Other);

    QString m_targetPath;
    QUrl m_finalUrl;
    QString m_failure;
    PLVDownloadFailure m_failureKind = PLVDownloadFailure::None;
    QFile m_partial;
    QNetworkReply* m_reply = nullptr;
    qint64 m_transferred = 0;
    qint64 m_fileLength = -1;
    qint64 m_largestBytes = -1;
    Timer m_watchdog;
    Timer m_deadline;
};

} // namespace pelio
