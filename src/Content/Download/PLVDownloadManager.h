#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Platform/System/Notification.h"

#include <QList>
#include <QObject>

namespace pelio {

class PLVCommonDownloadTask;
class PLVDownloadCoreManager;

// Both carry the task id and are posted by every manager, so look the id up in your own. During the first, the item's
// playurl is set but its status is not yet Finished; an observer may move the file or remove the item.
inline constexpr Notification<QString> kDownloadTasksFinished{"Notification_DownloadTasks_Finished"};
inline constexpr Notification<QString> kDownloadTasksFailed{"Notification_DownloadTasks_Failed"};

// A list of downloads, one item per task id. The shared one carries the offline packages (task id: the book id) and
// comes back after a restart with its unfinished items paused. Main thread only.
class PLVDownloadManager : public QObject {
    Q_OBJECT

public:
    static PLVDownloadManager& sharedInstance();

    // The identifier names the list file.
    PLVDownloadManager(QString identifier, bool shouldSerialize);
    ~PLVDownloadManager() override;

    void setShouldSerializeTasks(bool serialize) { m_shouldSerializeTasks = serialize; }
    // The toast for a finished book; on at first.
    void setShouldShowProgressTip(bool show) { m_shouldShowProgressTip = show; }
    // The toast for a lost network; off at first.
    void setShouldShowNetWorkUnReachTip(bool show) { m_shouldShowNetWorkUnReachTip = show; }
    // Three at first. Ignored unless positive.
    void setMaxConcurrent(int count);

    // True when a download was queued. Refuses an id that is still unfinished, and tells the user when the network or
    // the free space is lacking. A finished item of the same id is removed first.
    bool addTaskWithURL(const QString& url, const QString& taskID, PLVDownloadBusinessType businessType);
    // Without those checks. False when the id has an item or the address is not one of http or https.
    bool addTaskWithURLDirectly(const QString& url, const QString& taskID, PLVDownloadBusinessType businessType);
    void addTaskSource(const QString& taskID, PLVDownloadSource source);

    // Deletes the file and any partial data too.
    void removeDownloadItem(const QString& taskID);
    void stopDownloadItem(const QString& taskID);
    // Either continues a paused or failed download from its partial data, if network and free space allow.
    void resumeDownloadItem(const QString& taskID);
    void retryDownloadItem(const QString& taskID) { resumeDownloadItem(taskID); }
    // Continues all paused downloads, with the same checks.
    void startAll();
    // Removes every download and the list files, as after a logout.
    void clearAllTasks();

    // Null when there is none.
    DownloadItemPtr downloadItemByID(const QString& taskID) const;
    // Newest first, finished ones last.
    const QList<DownloadItemPtr>& downloadList() const { return m_downloadList; }
    int totalCount() const { return static_cast<int>(m_downloadList.size()); }
    int unfinishedCount() const;
    // The files that unfinished downloads write or will go on writing: their targets and their partial data.
    QStringList filesInUse() const;

    // For an observer of kDownloadTasksFinished that has slow work to do on the file. The item stays unfinished until
    // the returned function is called: with true it finishes, with false it fails and is removed. Empty unless this
    // manager is announcing that very item.
    std::function<void(bool succeeded)> deferFinish(const QString& taskID);

signals:
    // An item was added, removed, paused, continued or finished.
    void updateDownloadList();

private:
    static bool canDownloadNow();

    void taskStarted(const PLVCommonDownloadTask& task);
    void taskProgress(const PLVCommonDownloadTask& task);
    void taskStatusChanged(const PLVCommonDownloadTask& task);
    void taskFailed(const PLVCommonDownloadTask& task);
    void taskFinished(const PLVCommonDownloadTask& task);
    void markFinished(const DownloadItemPtr& item);
    void changedToMobileData();

    QString listFile() const;
    void loadDownloadList();
    void saveDownloadList() const;
    void listDidChange();

    QString m_identifier;
    bool m_shouldSerializeTasks = false;
    bool m_shouldShowProgressTip = true;
    bool m_shouldShowNetWorkUnReachTip = false;
    QList<DownloadItemPtr> m_downloadList;
    // The item whose finish is being announced, unless an observer has deferred it.
    DownloadItemPtr m_finishingItem;
    std::unique_ptr<PLVDownloadCoreManager> m_core;
};

} // namespace pelio
