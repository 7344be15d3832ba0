#pragma once

#include "Content/Download/DownloadTypes.h"
#include "Content/WeakRef.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace pelio {

// A view that mirrors a download. It hears of each change on a later turn of the main loop.
class PLVDownloadItemDelegate : public WeakTarget {
public:
    virtual void setStatus(PLVDownloadStatus /*status*/) {}
    virtual void setFileType(PLVDownloadBusinessType /*type*/) {}
    virtual void updateProgress(double /*progress*/, qint64 /*totalBytes*/, qint64 /*receivedBytes*/) {}
};

class PLVDownloadItem;
using DownloadItemPtr = std::shared_ptr<PLVDownloadItem>;

// One download as it is shown and saved. Main thread only.
class PLVDownloadItem : public std::enable_shared_from_this<PLVDownloadItem> {
public:
    QString taskID;
    QString title;
    QString sourceURL;
    QString playurl;       // the finished file
    qint64 totalBytes = 0; // 0 until known
    qint64 receivedBytes = 0;
    PLVDownloadSource source = PLVDownloadSource::User;    // not saved
    PLVDownloadFailure failure = PLVDownloadFailure::None; // why it failed last; not saved

    // An entry of the list file, paused unless it had finished; null without a task id.
    static DownloadItemPtr fromDescriptionDict(const QVariantMap& entry);
    QVariantMap descriptionDict() const;

    PLVDownloadStatus status() const { return m_status; }
    void setStatus(PLVDownloadStatus status);
    PLVDownloadBusinessType businessType() const { return m_businessType; }
    void setBusinessType(PLVDownloadBusinessType type);

    // From 0 to 1. It does not go back, unless it had reached the end.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    void updateProgress(double progress, qint64 total, qint64 received);

    // Every view that mirrors this download hears of it: the same book may be shown on its cover page and on the
    // shelf at once. Held weakly; adding a view twice keeps one.
    void addView(PLVDownloadItemDelegate* view);
    void removeView(PLVDownloadItemDelegate* view);
    bool hasView(const PLVDownloadItemDelegate* view) const;
    QList<WeakRef<PLVDownloadItemDelegate>> views() const { return m_views; }
    void setViews(QList<WeakRef<PLVDownloadItemDelegate>> views) { m_views = std::move(views); }

private:
    void tellView(std::function<void(PLVDownloadItemDelegate&)> message);

    PLVDownloadStatus m_status = PLVDownloadStatus::Waiting;
    PLVDownloadBusinessType m_businessType = PLVDownloadBusinessType::Unspecified;
    double m_progress = 0;
    QList<WeakRef<PLVDownloadItemDelegate>> m_views;
};

} // namespace pelio
