#pragma once

#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

class ResumableDownload;

// Downloads one month's picture bundle into a file, reporting progress as a fraction and its end once. A bundle larger
// than `largestBytes` fails.
class PLVSignInResourceRequest : public QObject {
public:
    // Even a slow connection brings a bundle within this; a server that trickles it is given up on.
    static constexpr Duration kLongestDownload = 2min;

    // Says why a transfer failed; none when it succeeded, or when the address could not be fetched at all.
    using Finish = std::function<void(bool succeeded, const std::optional<QString>& error)>;

    PLVSignInResourceRequest(const QString& bundleUrl, const QString& filePath, qint64 largestBytes,
                             QObject* parent = nullptr);

    const QString& bundleUrl() const { return m_bundleUrl; }
    void setBundleUrl(const QString& bundleUrl) { m_bundleUrl = bundleUrl; }
    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& filePath) { m_filePath = filePath; }

    // The share of this transfer that has arrived, from 0 to 1, reported only while its length is known. A resumed
    // download counts only the bytes it still fetches.
    std::function<void(double)> progress;

    // Starts the download; `finished` runs once. An address that is not http or https fails at once, without an error.
    // A second call gives up the first transfer, which would write into the same file.
    void downloadSignInResourceWithFinishBlock(Finish finished);

private:
    QString m_bundleUrl;
    QString m_filePath;
    qint64 m_largestBytes;
    QPointer<ResumableDownload> m_download;
};

} // namespace pelio
