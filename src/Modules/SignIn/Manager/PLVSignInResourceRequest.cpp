#include "Modules/SignIn/Manager/PLVSignInResourceRequest.h"

#include "Content/Download/ResumableDownload.h"
#include "Platform/System/Clock.h"

#include <QUrl>

namespace pelio {

PLVSignInResourceRequest::PLVSignInResourceRequest(const QString& bundleUrl, const QString& filePath,
                                                   qint64 largestBytes, QObject* parent)
    : QObject(parent), m_bundleUrl(bundleUrl), m_filePath(filePath), m_largestBytes(largestBytes) {}

void PLVSignInResourceRequest::downloadSignInResourceWithFinishBlock(std::function<void(bool)> finished) {
    const QUrl url(m_bundleUrl, QUrl::StrictMode);
    if (!url.isValid() || !ResumableDownload::canFetch(url) || m_filePath.isEmpty()) {
        after(0ms, this, [finished] { finished(false); });
        return;
    }
    if (m_download)
        m_download->cancel();
    m_download = new ResumableDownload(url, m_filePath, this);
    m_download->limitSizeTo(m_largestBytes);
    m_download->limitDurationTo(kLongestDownload);
    connect(m_download, &ResumableDownload::progressed, this, [this](qint64 transferred, qint64 length) {
        // Clients give -1 for a length they do not know.
        if (length > 0 && progress)
            progress(static_cast<double>(transferred) / static_cast<double>(length));
    });
    connect(m_download, &ResumableDownload::finished, this, [this, finished](bool succeeded) {
        m_download->deleteLater();
        finished(succeeded);
    });
}

} // namespace pelio
