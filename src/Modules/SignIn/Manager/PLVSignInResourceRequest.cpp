/*
 * Runs one bundle transfer through ResumableDownload under a size and a time limit, and turns its
 * signals into a fraction and a final result. The fraction needs the reply's length, so the length
 * is shared between two handlers.
 */
#include "Modules/SignIn/Manager/PLVSignInResourceRequest.h"

#include "Content/Download/ResumableDownload.h"
#include "Platform/System/Clock.h"

#include <QUrl>

namespace pelio {

PLVSignInResourceRequest::PLVSignInResourceRequest(const QString& bundleUrl, const QString& filePath,
                                                   qint64 largestBytes, QObject* parent)
    : QObject(parent), m_bundleUrl(bundleUrl), m_filePath(filePath), m_largestBytes(largestBytes) {}

void PLVSignInResourceRequest::downloadSignInResourceWithFinishBlock(Finish finished) {
    const QUrl url(m_bundleUrl, QUrl::StrictMode);
    if (!url.isValid() || !ResumableDownload::canFetch(url) || m_filePath.isEmpty()) {
        // Queued instead of called here, so the caller has control back before `finished` runs.
        after(0ms, this, [finished] { finished(false, std::nullopt); });
        return;
    }
    if (m_download)
        m_download->cancel();
    m_download = new ResumableDownload(url, m_filePath, this);
    m_download->limitSizeTo(m_largestBytes);
    m_download->limitDurationTo(kLongestDownload);
    // The length of this reply, which for a resumed download is what is still missing. Clients give -1 for a length
    // they do not know.
    auto length = std::make_shared<qint64>(-1);
    connect(m_download, &ResumableDownload::responded, this,
            [length](const QString&, qint64 replyLength) { *length = replyLength; });
    connect(m_download, &ResumableDownload::progressed, this, [this, length](qint64 transferred, qint64) {
        // With 300 KB of 400 KB on disk the reply brings 100 KB, and 50 KB transferred reports
        // 0.5. An unknown or zero length reports nothing.
        if (*length > 0 && progress)
            progress(static_cast<double>(transferred) / static_cast<double>(*length));
    });
    connect(m_download, &ResumableDownload::finished, this, [this, finished](bool succeeded) {
        // The signal comes from this very object, so its error is copied out first and the
        // deletion waits for the event loop.
        const QString error = m_download->failure();
        m_download->deleteLater();
        finished(succeeded, succeeded ? std::nullopt : std::optional(error));
    });
}

} // namespace pelio
