#pragma once

#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

class ResumableDownload;

// Downloads one month's picture bundle into a file, reporting progress as a fraction and its end once. A bundle larger
// than `largestBytes` fails.
class PLVSignInResourceRequest : public QObject {
public:
    // Even a slow connection brings a bundle within this; a server that trickles it is given up on.
    static constexpr Duration kLongestDownload = 2min;

    PLVSignInResourceRequest(const QString& bundleUrl, const QString& filePath, qint64 largestBytes,
                             QObject* parent = nullptr);

    // Fractions from 0 to 1, reported only while the size is known.
    std::function<void(double)> progress;

    // Starts the download; `finished` runs once. An address that is not http or https fails at once.
    void downloadSignInResourceWithFinishBlock(std::function<void(bool succeeded)> finished);

private:
    QString m_bundleUrl;
    QString m_filePath;
    qint64 m_largestBytes;
    QPointer<ResumableDownload> m_download;
};

} // namespace pelio
