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
    return pieces.size() > 1 ? pieces.at(1) : QString();
}

std::optional<QString> storedVersion() {
    const QVariant stored = UserDefaults::value(PLVSignInResourceManager::kVersionKey);
    if (stored.typeId() != QMetaType::QString || !isPlainPathComponent(stored.toString()))
        return std::nullopt;
    return stored.toString();
}

} // namespace

PLVSignInResourceManager& PLVSignInResourceManager::sharedInstance() {
    static auto* manager = new PLVSignInResourceManager;
    return *manager;
}

PLVSignInResourceManager::PLVSignInResourceManager() : QObject(processOwner()), m_curVersionNo(storedVersion()) {}

void PLVSignInResourceManager::setDelegate(const QObject* owner, Listener listener) {
    m_listenerOwner = owner;
    m_listener = std::move(listener);
}

void PLVSignInResourceManager::notifyFailure() {
    if (m_listenerOwner && m_listener.failure)
        m_listener.failure();
}

void PLVSignInResourceManager::report(PLVSignInResStatus status, double progress) {
    if (m_retBlock)
        m_retBlock(m_isDownCurMonth, status, progress);
}

bool PLVSignInResourceManager::isEnoughStorageAvaiable() {
    if (PLVCommonUtility::avaiableDiskStorage() >= kNeededMegabytes)
        return true;
    PLVToastManager::showNoticeToastWithName("StringSigninStorageNotAvaliable", PLVToastMark::Error,
                                             kStorageToastDelay);
    notifyFailure();
    return false;
}

bool PLVSignInResourceManager::isBundleExistWithVersion(const QString& version) const {
    const QString directory = SignInPaths::bundleDirectory(version);
    return !directory.isEmpty() && QFileInfo(directory).isDir();
}

bool PLVSignInResourceManager::isExistBundle() const {
    const std::optional<QString> version = storedVersion();
    return version && isBundleExistWithVersion(*version);
}

void PLVSignInResourceManager::signInCheckResourceRequest(Report report) {
    if (PLVCommonUtility::avaiableDiskStorage() < kNeededMegabytes)
        return;
    m_retBlock = std::move(report);
    if (m_isRequesting)
        return;
    m_isRequesting = true;
    auto request = std::make_shared<PLVSignInResourceVersionRequest>();
    request->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& answered) {
            versionDidArrive(static_cast<PLVSignInResourceVersionRequest&>(answered).versionModel());
        },
        [this](PLVBaseRequest&) { versionDidArrive(std::nullopt); });
}

void PLVSignInResourceManager::finishCheck() {
    m_isRequesting = false;
}

void PLVSignInResourceManager::versionDidArrive(const std::optional<PLVSignInResourceVersionModel>& model) {
    if (!model) {
        notifyFailure();
        return finishCheck();
    }
    m_versionModel = model;

    // Which bundle to fetch, if any.
    std::optional<PLVSignInResourceVersionItemModel> chosen;
    const std::optional<QString> stored = storedVersion();
    if (!stored) {
        m_isDownCurMonth = true;
        chosen = model->curMonth;
    } else {
        configLastCurVersionNo(stored);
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
        removeBundles();
        notifyFailure();
        return finishCheck();
    }
    if (!m_isDownCurMonth && !PLVNetWorkManager::isReachableViaWiFi()) {
        report(PLVSignInResStatus::Skipped, 0);
        return finishCheck();
    }
    download(*chosen);
}

void PLVSignInResourceManager::download(const PLVSignInResourceVersionItemModel& item) {
    m_state = PLVSignInResStatus::Downloading;
    m_downloadedShare = 0;
    m_download =
        new PLVSignInResourceRequest(item.url, SignInPaths::bundleZipPath(item.version), kLargestBundleBytes, this);
    m_download->progress = [this](double fraction) {
        m_downloadedShare = fraction;
        report(PLVSignInResStatus::Downloading, fraction);
        if (m_listenerOwner && m_listener.progress)
            m_listener.progress(fraction);
    };
    m_download->downloadSignInResourceWithFinishBlock([this, item](bool succeeded) {
        if (m_download)
            m_download->deleteLater();
        downloadDidFinish(succeeded, item);
    });
}

void PLVSignInResourceManager::downloadDidFinish(bool succeeded, const PLVSignInResourceVersionItemModel& item) {
    if (!succeeded) {
        Log::debug(kTag, "资源包-下载失败:" + item.url);
        m_state = PLVSignInResStatus::None;
        report(PLVSignInResStatus::DownloadFailed, 0);
        notifyFailure();
        removeBundles();
        return finishCheck();
    }

    const QString zip = SignInPaths::bundleZipPath(item.version);
    const QString directory = SignInPaths::bundleDirectory(item.version);
    const bool existed = QFileInfo(directory).isDir();
    // A damaged archive, one with names that leave the directory or with links, or one that holds too much, unpacks
    // nothing.
    Queue::background().run(
        [zip, directory, existed] {
            bool unpacked =
                unpackZipPackage(zip, directory, {.totalBytes = kLargestUnpackedBytes, .entries = kMostBundleEntries});
            if (unpacked && !removePath(zip)) {
                Log::debug(kTag, "解压缩失败");
                unpacked = false;
            }
            if (!unpacked) {
                removePath(zip);
                // A directory counts as a ready bundle, so a failed first unpacking leaves none behind.
                if (!existed)
                    removePath(directory);
            }
            return unpacked;
        },
        this,
        [this, item](bool unpacked) {
            if (unpacked) {
                m_state = PLVSignInResStatus::Ready;
                if (m_isDownCurMonth && m_versionModel && m_versionModel->curMonth) {
                    configLastCurVersionNo(m_versionModel->curMonth->version);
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
            removeBundles();
            finishCheck();
        });
}

void PLVSignInResourceManager::configLastCurVersionNo(const std::optional<QString>& version) {
    if (!version)
        return;
    if (m_curVersionNo != version) {
        m_image1xs.clear();
        m_image2xs.clear();
        m_image3xs.clear();
    }
    m_curVersionNo = version;
}

QStringList PLVSignInResourceManager::getVersions() const {
    QStringList versions;
    if (!m_versionModel)
        return versions;
    for (const auto& item : {m_versionModel->curMonth, m_versionModel->nextMonth})
        if (item && !timestampOf(item->version).isEmpty())
            versions.append(timestampOf(item->version));
    return versions;
}

void PLVSignInResourceManager::removeBundles() {
    const QStringList versions = getVersions();
    const QDir directory(SignInPaths::signInDir());
    for (const QString& name : directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!versions.contains(timestampOf(name)) || timestampOf(name).isEmpty())
            if (!removePath(directory.filePath(name)))
                Log::debug(kTag, "删除最早的文件夹失败");
    }
}

void PLVSignInResourceManager::clearAllResouces() {
    const QDir directory(SignInPaths::signInDir());
    for (const QString& name : directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!removePath(directory.filePath(name)))
            Log::debug(kTag, "删除最早的文件夹失败");
    UserDefaults::remove(kVersionKey);
    m_state = PLVSignInResStatus::None;
    m_isRequesting = false;
}

QString PLVSignInResourceManager::timeStampSort(const QStringList& names) {
    QStringList stamps;
    for (const QString& name : names)
        stamps.append(timestampOf(name));
    if (stamps.size() <= 2)
        return "-1";
    std::sort(stamps.begin(), stamps.end());
    for (const QString& name : names)
        if (timestampOf(name) == stamps.first())
            return name;
    return "-1";
}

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
    return name.isEmpty() ? QString() : inBundle(name);
}

QString PLVSignInResourceManager::seedState(qint64 level) {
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

bool PLVSignInResourceManager::isSameState(qint64 level, qint64 newLevel) {
    const QString first = seedState(level);
    return !first.isEmpty() && first == seedState(newLevel);
}

} // namespace pelio
