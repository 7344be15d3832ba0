/*
 * Keeps the picture bundles of the sign-in game on disk and finds single pictures in them. A check
 * asks for the versions on offer, chooses the current or the next month's bundle, downloads its
 * archive, unpacks it on a background queue and then removes bundles of other months. Each end of
 * a started check passes through finishCheck(), without which no further check could begin.
 * Results go both to the report block of the latest check and to the listener. Picture lookups use
 * lists of file names, read from the bundle when first needed and dropped when the version
 * changes.
 */
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Content/Download/ZipPackage.h"
#include "Modules/SignIn/Manager/PLVSignInResourceRequest.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Requests/SignInRequests.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace pelio {
namespace {

constexpr const char* kTag = "SignIn/Resources";
constexpr int kUnzipFailureEvent = 150042;
constexpr Duration kStorageToastDelay = 400ms;
// Screens this high take the @3x pictures.
constexpr double kLargePhoneHeight = 736;

// The second "_" piece, which tells the months apart; empty when there is none.
QString timestampOf(const QString& name) {
    const QStringList pieces = name.split('_');
    // For example "a_17_b" gives "17", and "a" gives an empty text.
    return pieces.size() > 1 ? pieces.at(1) : QString();
}

// The bundle's archive into its directory, then the archive away. A first unpacking that fails leaves no directory
// behind, since a directory counts as a bundle that is there.
bool unzipBundle(const QString& zip, const QString& directory) {
    if (!opensAsZipArchive(zip)) {
        Log::debug(kTag, "download UnzipOpenFile Failed:" + zip);
        return false;
    }
    // Noted before unpacking, which may create the directory. A failure then removes only a
    // directory that was not there before, and an older bundle is not deleted along with it.
    const bool existed = QFileInfo(directory).isDir();
    // A damaged archive, one with names that leave the directory or with links, or one that holds too much, unpacks
    // nothing.
    if (!unpackZipPackage(zip, directory,
                          {.totalBytes = PLVSignInResourceManager::kLargestUnpackedBytes,
                           .entries = PLVSignInResourceManager::kMostBundleEntries})) {
        if (!existed)
            removePath(directory);
        return false;
    }
    // An archive that cannot be removed makes the result false, although the directory has been
    // unpacked by then and stays.
    if (!removePath(zip)) {
        Log::debug(kTag, "解压缩失败");
        return false;
    }
    return true;
}

// The entries of a directory; logs and gives none when it cannot be read.
QStringList entriesOf(const QString& path) {
    const QDir directory(path);
    if (!directory.exists()) {
        Log::debug(kTag, "没有找到 signIn 目录");
        return {};
    }
    // Callers delete what they find here, so "." and ".." must stay out or the directory itself
    // and its parent would be listed. Hidden entries are included so that they are cleared too.
    return directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

std::optional<QString> storedVersion() {
    const QVariant stored = UserDefaults::value(PLVSignInResourceManager::kVersionKey);
    // The version becomes part of a directory path, so a stored value of another type, or one that
    // is not a plain path component, counts as no version.
    if (stored.typeId() != QMetaType::QString || !isPlainPathComponent(stored.toString()))
        return std::nullopt;
    return stored.toString();
}

} // namespace

PLVSignInResourceManager& PLVSignInResourceManager::sharedInstance() {
    // Made on first use and held by a plain pointer, so no static destructor runs for it at exit;
    // processOwner() is its parent.
    static auto* manager = new PLVSignInResourceManager;
    return *manager;
}

// Starts from the stored version, so pictures of a bundle already on disk can be found before any
// check has run. The save path is a first value that download() replaces with one for each
// version.
PLVSignInResourceManager::PLVSignInResourceManager()
    : QObject(processOwner()), m_curVersionNo(storedVersion()),
      m_resourceSavePath(SignInPaths::signInDir() + "/signInResource.zip"),
      m_resourceUnzipPath(SignInPaths::signInDir()) {}

void PLVSignInResourceManager::setDelegate(const QObject* owner, Listener listener) {
    m_listenerOwner = owner;
    m_listener = std::move(listener);
}

// Reaches the listener only; the report block gets its own status through report().
void PLVSignInResourceManager::notifyFailure() {
    if (m_listenerOwner && m_listener.failure)
        m_listener.failure();
}

// The first argument tells the receiver whether the status concerns the current month's bundle or
// the next month's.
void PLVSignInResourceManager::report(PLVSignInResStatus status, double progress) {
    if (m_retBlock)
        m_retBlock(m_isDownCurMonth, status, progress);
}

// Unlike the check below, which gives up silently when space is short, this shows a toast and
// tells the listener.
bool PLVSignInResourceManager::isEnoughStorageAvaiable() {
    if (PLVCommonUtility::avaiableDiskStorage() >= kNeededMegabytes)
        return true;
    PLVToastManager::showNoticeToastWithName("StringSigninStorageNotAvaliable", PLVToastMark::Error,
                                             kStorageToastDelay);
    notifyFailure();
    return false;
}

// Only the directory's existence counts, not its contents, which is why a first unpacking that
// fails has to remove its directory. An empty path from bundleDirectory() counts as not there.
bool PLVSignInResourceManager::isBundleExistWithVersion(const QString& version) const {
    const QString directory = SignInPaths::bundleDirectory(version);
    return !directory.isEmpty() && QFileInfo(directory).isDir();
}

bool PLVSignInResourceManager::isExistBundle() const {
    // Reads the stored setting afresh and not the version held in memory.
    const std::optional<QString> version = storedVersion();
    return version && isBundleExistWithVersion(*version);
}

void PLVSignInResourceManager::signInCheckResourceRequest(Report report) {
    // With too little space nothing starts, and the new report block is neither kept nor called.
    if (PLVCommonUtility::avaiableDiskStorage() < kNeededMegabytes)
        return;
    // Replaced even while a check is running, so the remaining reports of that check go to the
    // latest caller.
    m_retBlock = std::move(report);
    if (m_isRequesting)
        return;
    m_isRequesting = true;
    auto request = std::make_shared<PLVSignInResourceVersionRequest>();
    request->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& answered) {
            // The answered request is the one created above, which makes the downcast valid.
            versionDidArrive(static_cast<PLVSignInResourceVersionRequest&>(answered).versionModel());
        },
        [this](PLVBaseRequest&) { versionDidArrive(std::nullopt); });
}

// Until this runs, signInCheckResourceRequest() does no more than swap the report block.
void PLVSignInResourceManager::finishCheck() {
    m_isRequesting = false;
}

void PLVSignInResourceManager::versionDidArrive(const std::optional<PLVSignInResourceVersionModel>& model) {
    if (!model) {
        notifyFailure();
        return finishCheck();
    }
    // Has to be set before removeBundles(), which takes the months to keep from it.
    m_versionModel = model;

    // Which bundle to fetch, if any.
    std::optional<PLVSignInResourceVersionItemModel> chosen;
    const std::optional<QString> stored = storedVersion();
    if (!stored) {
        m_isDownCurMonth = true;
        chosen = model->curMonth;
    } else {
        // Brings the version in memory into line with the stored one and drops picture names of
        // another version.
        configLastCurVersionNo(stored);
        // The current month goes first. With "a_1" stored and "a_2" as the current month, "a_2" is
        // chosen. With "a_1" stored, current and on disk, a next month "a_2" is chosen if its
        // directory is missing. Without a current month nothing is chosen, even if a next month is
        // offered.
        if (!model->curMonth) {
            chosen = std::nullopt;
        } else if (*stored != model->curMonth->version || !isBundleExistWithVersion(*stored)) {
            m_isDownCurMonth = true;
            chosen = model->curMonth;
        } else if (model->nextMonth && model->nextMonth->version != *stored &&
                   !isBundleExistWithVersion(model->nextMonth->version)) {
            m_isDownCurMonth = false;
            chosen = model->nextMonth;
        }
    }
    // An item without an address cannot be fetched.
    if (!chosen || chosen->url.isEmpty()) {
        // A check also ends here when both bundles are on disk already, so the clean-up of other
        // months runs then too.
        removeBundles();
        notifyFailure();
        return finishCheck();
    }
    // The next month's bundle is fetched ahead of need and waits for Wi-Fi; the current month's is
    // fetched over any connection.
    if (!m_isDownCurMonth && !PLVNetWorkManager::isReachableViaWiFi()) {
        report(PLVSignInResStatus::Skipped, 0);
        return finishCheck();
    }
    download(*chosen);
}

void PLVSignInResourceManager::resourceRequestProgress(double fraction) {
    m_downloadedShare = fraction;
    report(PLVSignInResStatus::Downloading, fraction);
    if (m_listenerOwner && m_listener.progress)
        m_listener.progress(fraction);
}

void PLVSignInResourceManager::downResouceBundleWithCompletion(std::function<void(bool)> completion) {
    m_state = PLVSignInResStatus::Downloading;
    m_downloadedShare = 0;
    m_download = new PLVSignInResourceRequest(m_resourceUrl, m_resourceSavePath, kLargestBundleBytes, this);
    // Set before the download starts, so that no early progress is missed.
    m_download->progress = [this](double fraction) { resourceRequestProgress(fraction); };
    m_download->downloadSignInResourceWithFinishBlock(
        [this, completion = std::move(completion)](bool succeeded, const std::optional<QString>& error) {
            // Deleted later and not at once, because the request is still running this callback.
            if (m_download)
                m_download->deleteLater();
            // The error text is only logged; the succeeded flag alone decides what follows.
            if (error)
                Log::debug(kTag, "资源包-下载失败:" + *error);
            if (completion)
                completion(succeeded);
        });
}

void PLVSignInResourceManager::download(const PLVSignInResourceVersionItemModel& item) {
    // The address and path must be set first, as downResouceBundleWithCompletion() reads them from
    // the members.
    m_resourceUrl = item.url;
    m_resourceSavePath = SignInPaths::bundleZipPath(item.version);
    // The item is captured by value, since the caller's copy is gone long before the download
    // ends.
    downResouceBundleWithCompletion([this, item](bool succeeded) { downloadDidFinish(succeeded, item); });
}

// Unpacks on the calling thread, unlike downloadDidFinish(), which hands the same work to the
// background queue.
bool PLVSignInResourceManager::unZipResouceBundle(const QString& directory) {
    return unzipBundle(m_resourceSavePath, directory);
}

// A missing archive is no error; only a removal that fails is logged.
void PLVSignInResourceManager::removeZipIfunZipFailure() {
    if (QFileInfo::exists(m_resourceSavePath) && !removePath(m_resourceSavePath))
        Log::debug(kTag, "解压缩失败");
}

std::optional<QJsonObject> PLVSignInResourceManager::convertStringToDictionary(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Valid JSON that is not an object, such as "[1]", gives nothing, just as broken text does.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void PLVSignInResourceManager::downloadDidFinish(bool succeeded, const PLVSignInResourceVersionItemModel& item) {
    if (!succeeded) {
        m_state = PLVSignInResStatus::None;
        report(PLVSignInResStatus::DownloadFailed, 0);
        notifyFailure();
        removeBundles();
        return finishCheck();
    }

    // Off the main thread, so that the loading scene keeps moving.
    Queue::background().run([zip = m_resourceSavePath, directory = SignInPaths::bundleDirectory(
                                                           item.version)] { return unzipBundle(zip, directory); },
                            this,
                            [this](bool unpacked) {
                                if (unpacked) {
                                    m_state = PLVSignInResStatus::Ready;
                                    // The version is stored only for the current month and only
                                    // once its bundle is unpacked, so an interrupted download
                                    // never passes for a finished one. A next month's bundle
                                    // leaves the stored version as it is.
                                    if (m_isDownCurMonth && m_versionModel && m_versionModel->curMonth) {
                                        configLastCurVersionNo(m_versionModel->curMonth->version);
                                        // The optional holds a value here, because the call above
                                        // has just set it.
                                        UserDefaults::setValue(kVersionKey, *m_curVersionNo);
                                    }
                                    if (m_listenerOwner && m_listener.success)
                                        m_listener.success();
                                } else {
                                    reportClickThenEvent(kUnzipFailureEvent, Stat::Click_SignIn_ResouceUnzipFailure,
                                                         Stat::PageView_Server_SignIn);
                                    report(PLVSignInResStatus::UnzipFailed, 0);
                                    notifyFailure();
                                    m_state = PLVSignInResStatus::None;
                                }
                                // Runs after success and failure alike, and before the check ends,
                                // so that a new check cannot start in the middle of it.
                                removeBundles();
                                finishCheck();
                            });
}

void PLVSignInResourceManager::clearImage123xs() {
    m_image1xs.clear();
    m_image2xs.clear();
    m_image3xs.clear();
}

void PLVSignInResourceManager::configLastCurVersionNo(const std::optional<QString>& version) {
    if (!version)
        return;
    // The cached names belong to the old version's folder. Kept across a change, they would be
    // joined to the new folder and name files that may not exist there.
    if (m_curVersionNo != version)
        clearImage123xs();
    m_curVersionNo = version;
}

// Gives the time stamps of the months to keep, two at the most: versions "a_17" and "a_18" give
// "17" and "18". A version without a stamp adds nothing.
QStringList PLVSignInResourceManager::getVersions() const {
    QStringList versions;
    if (!m_versionModel)
        return versions;
    for (const auto& item : {m_versionModel->curMonth, m_versionModel->nextMonth})
        if (item && !timestampOf(item->version).isEmpty())
            versions.append(timestampOf(item->version));
    return versions;
}

bool PLVSignInResourceManager::isTimestampInVersions(const QString& timestamp, const QStringList& versions) {
    return versions.contains(timestamp);
}

void PLVSignInResourceManager::removeBundles() {
    const QStringList versions = getVersions();
    const QDir directory(SignInPaths::signInDir());
    for (const QString& name : entriesOf(directory.path())) {
        const QString timestamp = timestampOf(name);
        // The whole piece must match. When "17" is kept, "a_17" and "a_17_b.zip" stay, while
        // "a_16", "a_17.zip" and names without "_" go. With no version known, everything goes.
        if (timestamp.isEmpty() || !isTimestampInVersions(timestamp, versions))
            if (!removePath(directory.filePath(name)))
                Log::debug(kTag, "删除最早的文件夹失败");
    }
}

bool PLVSignInResourceManager::reallyRemoveVersion(const QString& version) {
    const QString directory = SignInPaths::bundleDirectory(version);
    // The empty path is turned away before anything is removed.
    if (directory.isEmpty() || !removePath(directory)) {
        Log::debug(kTag, "删除最早的文件夹失败");
        return false;
    }
    return true;
}

void PLVSignInResourceManager::clearAllResouces() {
    const QDir directory(SignInPaths::signInDir());
    for (const QString& name : entriesOf(directory.path()))
        if (!removePath(directory.filePath(name)))
            Log::debug(kTag, "删除最早的文件夹失败");
    // With no version stored, the next check chooses the current month's bundle without comparing
    // versions.
    UserDefaults::remove(kVersionKey);
    m_state = PLVSignInResStatus::None;
    m_isRequesting = false;
}

QString PLVSignInResourceManager::timeStampSort(const QStringList& names) {
    QStringList stamps;
    for (const QString& name : names)
        stamps.append(timestampOf(name));
    // Two names or fewer give "-1", so the current and the next month's bundles are never offered
    // as the oldest.
    if (stamps.size() <= 2)
        return "-1";
    // The stamps are compared as text, which matches their order in time only while they have
    // equal length: "9" sorts after "10". For "a_18", "a_16" and "a_17" the result is "a_16".
    std::sort(stamps.begin(), stamps.end());
    for (const QString& name : names)
        if (name.contains(stamps.first()))
            return name;
    return "-1";
}

// Needs a current version; seedState() and backgroundImageWithType() check for one before they
// call it.
QString PLVSignInResourceManager::inBundle(const QString& name) const {
    return SignInPaths::bundleDirectory(*m_curVersionNo) + "/" + kBundleName + "/" + name;
}

void PLVSignInResourceManager::imagesHandle() {
    if (!m_curVersionNo)
        return;
    QDir folder(SignInPaths::bundleDirectory(*m_curVersionNo) + "/" + kBundleName);
    if (!folder.exists()) {
        Log::debug(kTag, "没有找到 beanImage 资源文件夹");
        return;
    }
    // Sorted, so that the first match does not depend on the file system.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (name.contains("@2x"))
            m_image2xs.append(name);
        else if (name.contains("@3x"))
            m_image3xs.append(name);
        else
            m_image1xs.append(name);
    }
}

QStringList& PLVSignInResourceManager::imageList(int type) {
    // Type 2 means @2x and 1 means @1x; any other value takes @3x. The result refers to the member
    // list itself, so it changes when the lists are cleared.
    QStringList& list = type == 2 ? m_image2xs : type == 1 ? m_image1xs : m_image3xs;
    if (list.isEmpty())
        imagesHandle();
    return list;
}

QString PLVSignInResourceManager::handleImageXs(const QStringList& names, qint64 level) {
    const QString wanted = QString::number(level);
    for (const QString& name : names)
        if (name.section('@', 0, 0).split('_').contains(wanted))
            return name;
    return {};
}

// Takes the first match, which is the first by name because the lists are filled in sorted order.
QString PLVSignInResourceManager::handleBackgroundXs(const QStringList& names) {
    for (const QString& name : names)
        if (name.contains("background"))
            return name;
    return {};
}

QString PLVSignInResourceManager::seedState(qint64 level, int type) {
    if (!m_curVersionNo)
        return {};
    const QString name = handleImageXs(imageList(type), level);
    // No match must stay an empty text; joined to the bundle path it would look like a picture
    // that was found.
    return name.isEmpty() ? QString() : inBundle(name);
}

QString PLVSignInResourceManager::seedState(qint64 level) {
    // The screen is measured on the first call and the result kept for as long as the program
    // runs.
    static const bool large = screenBounds().height() == kLargePhoneHeight;
    return seedState(level, large ? 3 : 2);
}

QString PLVSignInResourceManager::backgroundImageWithType(int type) {
    if (!m_curVersionNo)
        return {};
    const QString name = handleBackgroundXs(imageList(type));
    return name.isEmpty() ? QString() : inBundle(name);
}

bool PLVSignInResourceManager::isSameState(qint64 level, qint64 newLevel, int type) {
    const QString first = seedState(level, type);
    return !first.isEmpty() && first == seedState(newLevel, type);
}

// The same comparison at the scale chosen for this screen.
bool PLVSignInResourceManager::isSameState(qint64 level, qint64 newLevel) {
    const QString first = seedState(level);
    return !first.isEmpty() && first == seedState(newLevel);
}

} // namespace pelio
