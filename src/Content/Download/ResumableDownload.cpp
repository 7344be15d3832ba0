/*
 * Fetches a file over HTTP into a partial file and moves it over the target once it is complete.
 * The constructor sends the request, asking for the missing rest if bytes are already waiting. The
 * reply's signals lead to receive(), which has acceptResponse() open the partial file once and
 * then appends block after block. Success and failure both go through end(), which cancels before
 * it emits finished(); a null m_reply therefore means that the transfer is over.
 */
#include "Content/Download/ResumableDownload.h"

#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"
#include "Platform/System/Http.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRegularExpression>

namespace pelio {
namespace {

constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;
// Bounds the memory that a server faster than the disk can take.
constexpr qint64 kReadBufferBytes = 1 << 20;

// The address is part of the name, so that bytes of one version of a file are never continued with another's.
QString partialPath(const QUrl& url, const QString& targetPath) {
    return AppPaths::caches() + "/partialDownloads/" + md5HexString(targetPath + '\n' + url.toString());
}

int statusOf(const QNetworkReply& reply) {
    // Gives 0 while no status line has arrived, which receive() takes as "not answered yet".
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The errors of a server that was never reached or stopped answering, as against one that answered with something
// unusable.
bool isUnanswered(QNetworkReply::NetworkError error) {
    using enum QNetworkReply::NetworkError;
    return error == ConnectionRefusedError || error == HostNotFoundError || error == TimeoutError ||
           error == RemoteHostClosedError || error == TemporaryNetworkFailureError || error == ProxyTimeoutError;
}

bool makeDirectoryFor(const QString& path) {
    return QDir().mkpath(QFileInfo(path).path());
}

} // namespace

bool ResumableDownload::canFetch(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

QString ResumableDownload::partialDataPath(const QUrl& url, const QString& targetPath) {
    return partialPath(url, targetPath);
}

void ResumableDownload::discardPartialData(const QUrl& url, const QString& targetPath) {
    removePath(partialPath(url, targetPath));
}

ResumableDownload::ResumableDownload(const QUrl& url, const QString& targetPath, QObject* parent)
    : QObject(parent), m_targetPath(targetPath), m_partial(partialPath(url, targetPath)) {
    // With 1000 bytes waiting, the range asked for is "bytes=999-"; with one or none, the whole
    // file is requested.
    QNetworkRequest request(url);
    // Ranges count the bytes as they travel.
    request.setRawHeader("Accept-Encoding", "identity");
    // Asking for the last byte again keeps the range satisfiable when the partial file is in fact complete.
    if (m_partial.size() > 1)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_partial.size() - 1) + '-');

    m_reply = startHttpGet(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ResumableDownload::receive);
    connect(m_reply, &QNetworkReply::readyRead, this, &ResumableDownload::receive);
    connect(m_reply, &QNetworkReply::finished, this, &ResumableDownload::replyDidFinish);
    restartWatchdog();
}

ResumableDownload::~ResumableDownload() {
    cancel();
}

void ResumableDownload::limitDurationTo(Duration longest) {
    // Unlike the watchdog, this timer is not restarted when bytes arrive.
    m_deadline = after(longest, this, [this] { end(false, "took too long"); });
}

void ResumableDownload::cancel() {
    m_watchdog.cancel();
    m_deadline.cancel();
    m_partial.close();
    // Cleared at once, so that a second call finds nothing to do and the callers further up can
    // see that the transfer has ended.
    if (QNetworkReply* reply = std::exchange(m_reply, nullptr)) {
        // Deleting it closes the connection. abort() would clash with an HTTP error that is already on its way.
        reply->disconnect(this);
        reply->deleteLater();
    }
}

void ResumableDownload::restartWatchdog() {
    m_watchdog = after(kSilenceLimit, this, [this] { end(false, "no bytes came", PLVDownloadFailure::NoAnswer); });
}

void ResumableDownload::receive() {
    restartWatchdog();
    m_finalUrl = m_reply->url();

    const int status = statusOf(*m_reply);
    const int statusClass = status / 100;
    // A reply that finishes in this state, such as one from an unreachable host, is judged by
    // replyDidFinish().
    if (status == 0 || statusClass == 3)
        return; // the answer is still to come
    if (statusClass != 2) {
        // The waiting bytes do not fit the server's file, so the next try starts from nothing.
        // Other statuses keep them.
        if (status == kRangeNotSatisfiable)
            m_partial.remove();
        return end(false, "HTTP status " + QString::number(status));
    }

    // An open partial file marks an answer that has already been accepted.
    if (!m_partial.isOpen() && !acceptResponse())
        return end(false, "unusable answer");
    // A receiver of responded() may have called cancel(), which leaves no reply to read.
    if (!m_reply || !m_reply->isOpen() || m_reply->bytesAvailable() == 0)
        return;

    const QByteArray block = m_reply->readAll();
    // Checked before writing, and with the resumed bytes included: under a limit of 1000, a block
    // of 200 after 900 stored bytes fails.
    if (isTooLarge(m_partial.size() + block.size())) {
        m_partial.remove();
        return end(false, "too large");
    }
    if (m_partial.write(block) != block.size()) {
        if (!hasRoomFor(block.size()))
            reportStorageFull();
        return end(false, "cannot write");
    }
    m_transferred += block.size();
    // Comes last because a receiver may cancel the transfer here.
    emit progressed(m_transferred, m_fileLength);
}

bool ResumableDownload::acceptResponse() {
    const QVariant lengthHeader = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 contentLength = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
    // A plain 200 carries the whole file even if a range was asked for, so the partial file is
    // then cut to nothing and written afresh.
    qint64 start = 0;
    m_fileLength = contentLength;

    if (statusOf(*m_reply) == kPartialContent) {
        // "bytes 999-4999/5000" gives start 999 and file length 5000, while Content-Length would
        // say only 4001; a "*" leaves the length unknown. Eighteen digits always fit a qint64.
        static const QRegularExpression rangeForm(R"(^bytes (\d{1,18})-\d+/(?:(\d{1,18})|\*)$)");
        const auto range = rangeForm.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
        start = range.captured(1).toLongLong();
        // A start past the stored bytes would leave a gap. An earlier one is fine, as the file is
        // cut back to it below.
        if (!range.hasMatch() || start > m_partial.size()) {
            m_partial.remove();
            return false;
        }
        m_fileLength = range.hasCaptured(2) ? range.captured(2).toLongLong() : -1;
    }
    if (isTooLarge(m_fileLength)) {
        m_partial.remove();
        return false;
    }

    // Unbuffered, so that a killed process loses nothing that has arrived.
    if (!makeDirectoryFor(m_partial.fileName()) || !m_partial.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
        !m_partial.resize(start) || !m_partial.seek(start))
        return false;

    emit responded(QString::fromLatin1(m_reply->rawHeader("Content-Type")), contentLength);
    return true;
}

bool ResumableDownload::isTooLarge(qint64 bytes) const {
    // A negative limit means none, and an unknown length of -1 never exceeds one.
    return m_largestBytes >= 0 && bytes > m_largestBytes;
}

void ResumableDownload::replyDidFinish() {
    // Takes the bytes still in the buffer. It may end the transfer itself, on status 404 for
    // instance, and finished() must not be emitted twice.
    receive();
    if (!m_reply)
        return;

    const QString error = m_reply->error() == QNetworkReply::NoError ? QString() : m_reply->errorString();
    // Without a known length, a reply that ends without an error counts as complete. One that
    // falls short keeps its bytes for the next try.
    const bool isComplete =
        error.isEmpty() && m_partial.isOpen() && (m_fileLength < 0 || m_partial.size() == m_fileLength);
    m_partial.close();
    if (!isComplete) {
        return end(false, error.isEmpty() ? "incomplete" : error,
                   isUnanswered(m_reply->error()) ? PLVDownloadFailure::NoAnswer : PLVDownloadFailure::Other);
    }
    const bool stored = makeDirectoryFor(m_targetPath) && moveFileReplacing(m_partial.fileName(), m_targetPath);
    end(stored, stored ? QString() : "cannot store");
}

void ResumableDownload::end(bool succeeded, const QString& failure, PLVDownloadFailure kind) {
    // The outcome is recorded before the signal, so that receivers can read failure() and
    // failureKind().
    m_failure = failure;
    m_failureKind = succeeded ? PLVDownloadFailure::None : kind;
    cancel();
    emit finished(succeeded);
}

} // namespace pelio
