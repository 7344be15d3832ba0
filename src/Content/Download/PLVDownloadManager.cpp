/*
 * Keeps the list of downloads that the user sees and saves it, while a core manager does the
 * transfers. The two are matched by task id: the core's signals are looked up in m_downloadList
 * and turned into changes of the item, which then tells its views. A finished transfer is first
 * announced to observers, who may defer the end through deferFinish(), and markFinished()
 * completes the item. Changes to the list go through listDidChange(), which saves and then
 * signals; loadDownloadList() rebuilds the list and its held tasks at construction.
 */
#include "Content/Download/PLVDownloadManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Content/Download/AutoDownloadReport.h"
#include "Content/Download/PLVDownloadCoreManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

using enum PLVDownloadStatus;

// This identifier selects the user's list file in listFile() and permits the fallback in
// loadDownloadList(); any other is used as a file name.
constexpr const char* kSharedIdentifier = "vadavizudid_managerid";
// The rest belongs to the work that follows the transfer.
constexpr double kTransferShare = 0.9;
constexpr Duration kStorageToastDelay = 400ms;
constexpr Duration kFinishedToastDelay = 1s;

PLVDownloadBusinessType businessTypeOf(PLVDownloadFileType type) {
    switch (type) {
    case PLVDownloadFileType::PlainText:
        return PLVDownloadBusinessType::Text;
    case PLVDownloadFileType::Mp3:
        return PLVDownloadBusinessType::Mp3;
    case PLVDownloadFileType::Image:
        return PLVDownloadBusinessType::Image;
    // Left unspecified, the type stays open, and taskStarted() may settle it at a later start.
    default:
        return PLVDownloadBusinessType::Unspecified;
    }
}

void reportOutcome(const PLVDownloadItem& item, bool succeeded) {
    // The source is not saved, so an automatic download continued after a restart counts as the
    // user's own and is not reported.
    if (item.source == PLVDownloadSource::WifiAutoDownload)
        reportAutoDownload(succeeded);
}

} // namespace

PLVDownloadManager& PLVDownloadManager::sharedInstance() {
    // Created on first use and not deleted, so it is still there while other static objects are
    // destroyed at exit.
    static auto* manager = new PLVDownloadManager(kSharedIdentifier, true);
    return *manager;
}

PLVDownloadManager::PLVDownloadManager(QString identifier, bool shouldSerialize)
    : m_identifier(std::move(identifier)), m_shouldSerializeTasks(shouldSerialize),
      m_core(std::make_unique<PLVDownloadCoreManager>()) {
    using Core = PLVDownloadCoreManager;
    // Connected before the list is loaded, because loading already adds tasks to the core.
    connect(m_core.get(), &Core::taskStarted, this, &PLVDownloadManager::taskStarted);
    connect(m_core.get(), &Core::taskProgress, this, &PLVDownloadManager::taskProgress);
    connect(m_core.get(), &Core::taskStatusChanged, this, &PLVDownloadManager::taskStatusChanged);
    connect(m_core.get(), &Core::taskFailed, this, &PLVDownloadManager::taskFailed);
    connect(m_core.get(), &Core::taskFinished, this, &PLVDownloadManager::taskFinished);

    // Downloads go on in the background, but the process may not come back from there.
    LifeCycle::kDidEnterBackground.observe(this, [this] { listDidChange(); });
    kNetworkReachabilityStatusDidChanged.observe(this, [this](ReachabilityStatus status) {
        if (status == ReachabilityStatus::NotReachable && m_shouldShowNetWorkUnReachTip)
            PLVToastManager::showNotReachableErrorToastInView();
        else if (status == ReachabilityStatus::ReachableViaWWAN)
            changedToMobileData();
    });

    // Last, since it needs the identifier, the serialize flag and the core. Turning serialization
    // on later with the setter does not load the list.
    loadDownloadList();
}

// Defined here because the header only declares PLVDownloadCoreManager, and the unique_ptr needs
// the full type to delete it.
PLVDownloadManager::~PLVDownloadManager() = default;

void PLVDownloadManager::setMaxConcurrent(int count) {
    // A limit of zero or less would keep the core from starting anything.
    if (count > 0)
        m_core->setMaxConcurrent(count);
}

DownloadItemPtr PLVDownloadManager::downloadItemByID(const QString& taskID) const {
    for (const DownloadItemPtr& item : m_downloadList) {
        if (item->taskID == taskID)
            return item;
    }
    return nullptr;
}

int PLVDownloadManager::unfinishedCount() const {
    return static_cast<int>(
        std::ranges::count_if(m_downloadList, [](const DownloadItemPtr& item) { return item->status() != Finished; }));
}

QStringList PLVDownloadManager::filesInUse() const {
    QStringList paths;
    for (const DownloadItemPtr& item : m_downloadList) {
        if (item->status() == Finished)
            continue;
        const QString target = PLVDownloadCoreManager::destinationForTaskID(item->taskID);
        // The partial data path depends on both address and target, so the target has to be
        // computed just as the core does for a task without a directory.
        paths << target << ResumableDownload::partialDataPath(QUrl(item->sourceURL), target);
        // A finished file that an observer is still working on.
        if (!item->playurl.isEmpty())
            paths << item->playurl;
    }
    return paths;
}

// Checks the network before the storage and stops at the first obstacle, so the user sees one
// toast at most.
bool PLVDownloadManager::canDownloadNow() {
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return false;
    }
    if (PLVCommonUtility::avaiableDiskStorage() < PLVCommonUtility::kLowStorageMegabytes) {
        PLVToastManager::showNoticeToastWithName("StringBookShelfOfflineStorageNotAvaliable", PLVToastMark::Error,
                                                 kStorageToastDelay);
        return false;
    }
    return true;
}

bool PLVDownloadManager::addTaskWithURL(const QString& url, const QString& taskID,
                                        PLVDownloadBusinessType businessType) {
    const QString address = url.trimmed();
    if (address.isEmpty() || taskID.isEmpty())
        return false;

    if (const DownloadItemPtr item = downloadItemByID(taskID)) {
        // Paused and failed downloads count as unfinished too: they are to be resumed, not added
        // again.
        if (item->status() != Finished)
            return false;
        // The old item has to go, because addTaskWithURLDirectly() refuses an id that is still
        // listed.
        removeDownloadItem(taskID);
    }
    return canDownloadNow() && addTaskWithURLDirectly(address, taskID, businessType);
}

bool PLVDownloadManager::addTaskWithURLDirectly(const QString& url, const QString& taskID,
                                                PLVDownloadBusinessType businessType) {
    // The id is checked here because the core accepts duplicates. The item may be created after
    // the task, since addTask() does not start it during the call and so no report can arrive
    // before the item is listed.
    if (downloadItemByID(taskID) || !m_core->addTask(url, taskID, {}, true))
        return false;

    auto item = std::make_shared<PLVDownloadItem>();
    item->taskID = taskID;
    item->sourceURL = url;
    item->setBusinessType(businessType);
    // New downloads go to the front; markFinished() later moves them to the back.
    m_downloadList.prepend(item);
    listDidChange();
    return true;
}

void PLVDownloadManager::addTaskSource(const QString& taskID, PLVDownloadSource source) {
    // Set after the download was added, which is early enough: the source is read when the outcome
    // is reported.
    if (const DownloadItemPtr item = downloadItemByID(taskID))
        item->source = source;
}

void PLVDownloadManager::removeDownloadItem(const QString& taskID) {
    if (taskID.isEmpty())
        return;

    const DownloadItemPtr item = downloadItemByID(taskID);
    // A download that finished in an earlier run has a file but no task.
    PLVCommonDownloadTask::removeFiles(PLVDownloadCoreManager::destinationForTaskID(taskID),
                                       item ? item->playurl : QString());
    // The files are deleted even for an id that is not listed; the rest needs an item.
    if (!item)
        return;

    // The views are let go and the item is unlisted before the core removes the task. The stop
    // that the core reports then finds no item, and messages still pending reach no view.
    item->setViews({});
    m_downloadList.removeOne(item);
    m_core->removeTask(item->taskID);
    listDidChange();
}

void PLVDownloadManager::stopDownloadItem(const QString& taskID) {
    m_core->stopTask(taskID);
    listDidChange();
}

void PLVDownloadManager::resumeDownloadItem(const QString& taskID) {
    if (!canDownloadNow())
        return;

    // A failed download is listed as paused after a restart, so callers cannot be expected to tell the two apart.
    m_core->resumeTask(taskID);
    // A task is in one queue at a time, so at most one of the two calls moves it. After a
    // successful resume it is no longer among the failed ones.
    m_core->retryTask(taskID);
    listDidChange();
}

void PLVDownloadManager::startAll() {
    if (!canDownloadNow())
        return;

    // Takes up suspended tasks alone; a download that failed in this run stays failed until it is
    // resumed or retried by id.
    m_core->startAllTask();
    listDidChange();
}

void PLVDownloadManager::clearAllTasks() {
    // Ends because no listed item has an empty id: both loading and adding refuse one, and
    // removeDownloadItem() would return without removing it.
    while (!m_downloadList.isEmpty())
        removeDownloadItem(QString(m_downloadList.first()->taskID));

    // After the loop, since removing an item saves the list and would write the file again.
    removePath(PLVFileManager::sharedInstance().getDownloadListFile());
    removePath(PLVFileManager::sharedInstance().getUserDownloadListFile());
}

// The core may still report on a task whose item was removed meanwhile: such a report changes only the list file.
void PLVDownloadManager::taskStarted(const PLVCommonDownloadTask& task) {
    const DownloadItemPtr item = downloadItemByID(task.taskID());
    // A type given by the caller is kept; otherwise it is derived from the file type that the task
    // reports.
    if (item && item->businessType() == PLVDownloadBusinessType::Unspecified)
        item->setBusinessType(businessTypeOf(task.type()));
    saveDownloadList();
}

void PLVDownloadManager::taskProgress(const PLVCommonDownloadTask& task) {
    const DownloadItemPtr item = downloadItemByID(task.taskID());
    if (!item)
        return;
    // Capped, not scaled: 0.5 is shown as 0.5, and 0.95 as 0.9, where it stays until
    // markFinished() sets 1. A total once known is kept, and the received bytes do not go back
    // when a transfer starts over.
    item->updateProgress(std::min(task.progress(), kTransferShare),
                         item->totalBytes != 0 ? item->totalBytes : task.totalBytes(),
                         std::max(item->receivedBytes, task.receivedBytes()));
}

void PLVDownloadManager::taskStatusChanged(const PLVCommonDownloadTask& task) {
    const DownloadItemPtr item = downloadItemByID(task.taskID());
    // The end of the transfer is not yet the end of the download: observers may still work on the
    // file, so markFinished() sets that status instead.
    if (!item || task.status() == Finished)
        return;
    // Before the views hear of the failure, so that they can say why.
    item->failure = task.status() == Failed ? task.failure() : PLVDownloadFailure::None;
    item->setStatus(task.status());
}

void PLVDownloadManager::taskFailed(const PLVCommonDownloadTask& task) {
    const DownloadItemPtr item = downloadItemByID(task.taskID());
    if (item)
        reportOutcome(*item, false);
    // Posted even when the item is gone, then with an empty id.
    kDownloadTasksFailed.post(item ? item->taskID : QString());
    saveDownloadList();
}

void PLVDownloadManager::taskFinished(const PLVCommonDownloadTask& task) {
    const DownloadItemPtr item = downloadItemByID(task.taskID());
    if (!item) {
        saveDownloadList();
        return;
    }
    reportOutcome(*item, true);
    item->playurl = task.playUrl();
    // The bytes that actually arrived replace the total announced earlier.
    item->totalBytes = task.receivedBytes();

    // Marks the item as open to deferFinish() while observers are being told. If one of them
    // defers, the exchange below yields null and the finish is left to the function it was given.
    m_finishingItem = item;
    kDownloadTasksFinished.post(item->taskID);
    if (std::exchange(m_finishingItem, nullptr))
        markFinished(item);
}

std::function<void(bool)> PLVDownloadManager::deferFinish(const QString& taskID) {
    // The first observer to defer takes the item; a second one asking for the same id gets an
    // empty function.
    if (!m_finishingItem || m_finishingItem->taskID != taskID)
        return {};

    // The function may be called long afterwards, so it watches the manager through a QPointer and
    // keeps the item alive itself. If the manager is gone or the item was removed meanwhile, it
    // does nothing.
    return [self = QPointer(this), item = std::exchange(m_finishingItem, nullptr)](bool succeeded) {
        if (!self || !self->m_downloadList.contains(item))
            return;
        if (succeeded)
            return self->markFinished(item);

        // The views that follow the download must still learn how it ended.
        auto views = item->views();
        // Removal clears the item's views, which is why they were copied before and are put back
        // after. The item is then no longer listed, yet the failure still reaches them.
        self->removeDownloadItem(item->taskID);
        item->setViews(std::move(views));
        item->failure = PLVDownloadFailure::Other;
        item->setStatus(Failed);
    };
}

void PLVDownloadManager::markFinished(const DownloadItemPtr& item) {
    // An observer may have removed it.
    if (!m_downloadList.removeOne(item))
        return;

    // Moved to the end, which keeps finished downloads behind the others.
    m_downloadList.append(item);
    // Before the status, so that a view told of the finish finds the progress complete.
    item->setProgress(1);
    item->setStatus(Finished);
    if (m_shouldShowProgressTip)
        PLVToastManager::showNoticeToastWithName("StringDownloadFinished", PLVToastMark::Success, kFinishedToastDelay);
    listDidChange();
}

void PLVDownloadManager::changedToMobileData() {
    // Silent unless something is transferring: waiting, paused or failed downloads use no mobile
    // data at that moment.
    if (m_core->totalTaskCount() == m_core->finishedTaskCount() || m_core->wokingTaskCount() == 0)
        return;

    listDidChange();
    auto* alert =
        new AlertView({}, localized("StringDownloadManagerChange3GTip"), localized("StringCommonConfirmation"));
    alert->show();
}

QString PLVDownloadManager::listFile() const {
    const PLVFileManager& files = PLVFileManager::sharedInstance();
    // With the identifier "books" the list is the file "books" in vadavIzudidDir().
    return m_identifier == kSharedIdentifier ? files.getUserDownloadListFile()
                                             : files.vadavIzudidDir() + '/' + m_identifier;
}

void PLVDownloadManager::loadDownloadList() {
    if (!m_shouldSerializeTasks)
        return;

    QString path = listFile();
    // When the user's file does not exist yet, the other list file is read instead. Saving goes
    // through listFile() and so writes the user's file from then on.
    if (m_identifier == kSharedIdentifier && !QFile::exists(path))
        path = PLVFileManager::sharedInstance().getDownloadListFile();

    for (const QVariant& entry : PropertyList::readOrSetAside(path).toList()) {
        const DownloadItemPtr item = PLVDownloadItem::fromDescriptionDict(entry.toMap());
        // Entries without an id are skipped, and of two entries with the same id the first one
        // counts.
        if (!item || downloadItemByID(item->taskID))
            continue;
        // A finished entry needs no task. The others get one that is held until resumed, matching
        // their Stopped status; an entry whose address the core refuses is dropped from the list.
        if (item->status() == Finished || m_core->addTask(item->sourceURL, item->taskID, {}, false))
            m_downloadList.append(item);
    }
}

void PLVDownloadManager::saveDownloadList() const {
    if (!m_shouldSerializeTasks)
        return;

    QVariantList entries;
    // The order of the list is saved with it, and loading appends the entries in that same order.
    for (const DownloadItemPtr& item : m_downloadList)
        entries.append(item->descriptionDict());
    PropertyList::write(listFile(), entries);
}

void PLVDownloadManager::listDidChange() {
    // Saved before the signal, so the file already matches the list when listeners react.
    saveDownloadList();
    emit updateDownloadList();
}

} // namespace pelio
