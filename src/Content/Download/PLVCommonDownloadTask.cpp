/*
 * Runs the download of one file through a ResumableDownload and turns that transfer's signals into
 * the task's own status, counters and signals. start() creates the transfer, whose answer and byte
 * counts arrive in didReceiveResponse() and didProgress(), and didEnd() settles the outcome and
 * names the finished file by the kind found on the way. stop(), restart(), clear() and didEnd()
 * let go of the transfer through dropTransfer(). A stopped or failed task has to be Waiting again
 * before start() does anything, which restart() sees to itself.
 */
#include "Content/Download/PLVCommonDownloadTask.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/Download/PLVDownloadCoreManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Platform/System/Files.h"

#include <QFileInfo>

namespace pelio {
namespace {

QString pathExtension(const QUrl& url) {
    return QFileInfo(url.fileName()).suffix();
}

// The kind that the Content-Type names, or Unclassified.
PLVDownloadFileType byContentType(const QString& contentType) {
    using enum PLVDownloadFileType;
    static constexpr std::pair<const char*, PLVDownloadFileType> kContentTypes[] = {
        {"text/html", Html},   {"text/plain", PlainText}, {"audio/mp3", Mp3},
        {"audio/mpeg", Mp3},   {"image/png", Image},      {"image/gif", Image},
        {"image/jpeg", Image}, {"image/x-icon", Image},   {"image/tiff", Image},
    };
    // Searching within the header lets parameters pass: "text/html; charset=utf-8" still gives
    // Html.
    for (const auto& [name, type] : kContentTypes) {
        if (contentType.contains(name, Qt::CaseInsensitive))
            return type;
    }
    return Unclassified;
}

// The kind that the address's extension suggests, or Unclassified.
PLVDownloadFileType byExtension(const QUrl& url) {
    using enum PLVDownloadFileType;
    static const QStringList imageExtensions{"jpg", "jpeg", "tif", "tiff", "png", "gif", "ico"};
    const QString extension = pathExtension(url);
    if (extension.toLower() == "mp3")
        return Mp3;
    return imageExtensions.contains(extension) ? Image : Unclassified;
}

// Cuts off rather than rounds, so 0.999 is 99 and only a complete file reaches 100.
int wholePercent(double share) {
    return static_cast<int>(share * 100);
}

} // namespace

QString PLVCommonDownloadTask::fileNameForTaskID(const QString& taskID) {
    return isPlainPathComponent(taskID) ? taskID : md5HexString(taskID);
}

QString PLVCommonDownloadTask::defaultDestinationForTaskID(const QString& taskID) {
    return PLVFileManager::sharedInstance().getDownloadCacheDir() + '/' + fileNameForTaskID(taskID);
}

void PLVCommonDownloadTask::removeFiles(const QString& destinationPath, const QString& playUrl) {
    QFile::remove(destinationPath);
    // The path may come from a list file, so it is trusted only as far as it is one that a task would have made.
    const QString stem = destinationPath + '.';
    if (playUrl.startsWith(stem) && isPlainPathComponent(playUrl.mid(stem.size())))
        QFile::remove(playUrl);
}

PLVCommonDownloadTask::PLVCommonDownloadTask(QString taskID, QUrl sourceURL, QString destinationPath, QString taskDir,
                                             QObject* parent)
    : QObject(parent), m_taskID(std::move(taskID)), m_sourceURL(std::move(sourceURL)),
      m_destinationPath(std::move(destinationPath)), m_taskDir(std::move(taskDir)) {}

std::unique_ptr<PLVCommonDownloadTask> PLVCommonDownloadTask::copy(QObject* parent) const {
    auto task = std::make_unique<PLVCommonDownloadTask>(m_taskID, m_sourceURL, m_destinationPath, m_taskDir, parent);
    task->m_status = m_status;
    task->m_progress = m_progress;
    task->m_type = m_type;
    task->m_contentType = m_contentType;
    if (m_delegate)
        m_delegate->follow(task.get());
    return task;
}

void PLVCommonDownloadTask::setStatus(PLVDownloadStatus status) {
    m_status = status;
    emit statusChanged();
}

void PLVCommonDownloadTask::start() {
    if (m_status != PLVDownloadStatus::Waiting)
        return;
    // No transfer exists on this path, so didEnd() has to cope with a null m_transfer, and the
    // status goes from Waiting to Finished without passing Downloading.
    if (QFileInfo(m_destinationPath).isFile())
        return didEnd(true);

    m_progress = 0;
    m_receivedBytes = 0;
    m_totalBytes = 0;
    m_failure = PLVDownloadFailure::None;

    m_transfer = new ResumableDownload(m_sourceURL, m_destinationPath, this);
    connect(m_transfer, &ResumableDownload::responded, this, &PLVCommonDownloadTask::didReceiveResponse);
    connect(m_transfer, &ResumableDownload::progressed, this, &PLVCommonDownloadTask::didProgress);
    connect(m_transfer, &ResumableDownload::finished, this, &PLVCommonDownloadTask::didEnd);
    setStatus(PLVDownloadStatus::Downloading);
}

void PLVCommonDownloadTask::restart() {
    dropTransfer();
    m_progress = 0;
    // Its own file, wherever it lies: the one of the same name in the cache may belong to another task.
    removeFiles(m_destinationPath, m_playUrl);
    // Cleared only now, because removeFiles() needs the old path to find the renamed file. Partial
    // data is not discarded here, unlike in clear().
    m_playUrl.clear();
    setStatus(PLVDownloadStatus::Waiting);
    start();
}

void PLVCommonDownloadTask::stop() {
    dropTransfer();
    setStatus(PLVDownloadStatus::Stopped);
}

void PLVCommonDownloadTask::clear() {
    stop();
    removeFiles(m_destinationPath, m_playUrl);
    ResumableDownload::discardPartialData(m_sourceURL, m_destinationPath);
}

void PLVCommonDownloadTask::dropTransfer() {
    // The member is null before cancel() runs, so a nested call finds nothing to drop.
    // Disconnecting first keeps a signal sent during cancel() from reaching didEnd(). Deletion is
    // deferred because didEnd() gets here from within the transfer's own finished signal.
    if (ResumableDownload* transfer = std::exchange(m_transfer, nullptr)) {
        transfer->disconnect(this);
        transfer->cancel();
        transfer->deleteLater();
    }
}

void PLVCommonDownloadTask::didReceiveResponse(const QString& contentType, qint64 contentLength) {
    m_contentType = contentType;
    // A kind once found stays: a later answer that names none does not undo it.
    if (const PLVDownloadFileType named = byContentType(contentType); named != PLVDownloadFileType::Unclassified)
        m_type = named;
    // The address counts only while no kind is known: "application/octet-stream" for a name ending
    // in ".mp3" gives Mp3.
    if (m_type == PLVDownloadFileType::Unclassified)
        m_type = byExtension(m_sourceURL);
    // A negative length means unknown and leaves the earlier total standing.
    if (contentLength >= 0)
        m_totalBytes = contentLength;
    emit started();
}

void PLVCommonDownloadTask::didProgress(qint64 transferredBytes, qint64 fileLength) {
    m_receivedBytes = transferredBytes;
    if (fileLength >= 0)
        m_totalBytes = fileLength;
    // Without a known length there is no share to compute, and a zero total would divide by zero.
    if (m_totalBytes < 1)
        return;

    // With a total of 1000 bytes, going from 124 to 128 stays at 12 percent and is silent, while
    // 131 makes it 13 and emits.
    const double before = std::exchange(m_progress, static_cast<double>(m_receivedBytes) / m_totalBytes);
    if (wholePercent(before) != wholePercent(m_progress))
        emit progressed();
}

QString PLVCommonDownloadTask::extensionForType() const {
    switch (m_type) {
    case PLVDownloadFileType::PlainText:
        return "txt";
    case PLVDownloadFileType::Mp3:
        return "mp3";
    case PLVDownloadFileType::Image:
        // Image covers several formats, so the suffix comes from the address, and is empty when
        // the address has none, even if the server named a picture type.
        return pathExtension(m_sourceURL);
    default:
        return {};
    }
}

void PLVCommonDownloadTask::didEnd(bool succeeded) {
    // Read before dropTransfer(), which sets m_transfer to null.
    if (m_transfer) {
        m_redirectURL = m_transfer->finalUrl();
        m_failure = m_transfer->failureKind();
    }
    dropTransfer();
    if (!succeeded) {
        setStatus(PLVDownloadStatus::Failed);
        emit failed();
        return;
    }

    // Measured before the move below, after which the file may no longer lie at this path.
    m_totalBytes = QFileInfo(m_destinationPath).size();
    m_receivedBytes = m_totalBytes;

    const QString extension = extensionForType();
    const QString typedPath = m_destinationPath + '.' + extension;
    // An image's extension comes from the address, so it is checked before it becomes part of a
    // path. With Mp3, "/c/42" becomes "/c/42.mp3"; if the move fails, the file is played from
    // where it is.
    const bool isRenamed = isPlainPathComponent(extension) && moveFileReplacing(m_destinationPath, typedPath);
    m_playUrl = isRenamed ? typedPath : m_destinationPath;

    // Comes after m_playUrl is set, so that listeners to either signal can already read the final
    // path.
    setStatus(PLVDownloadStatus::Finished);
    emit finished();
}

} // namespace pelio
