#pragma once

#include "Modules/SignIn/Models/PLVSignInResourceVersionModel.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelio {

class PLVSignInResourceRequest;

enum class PLVSignInResStatus {
    None = 0,
    Downloading = 2,
    Skipped = 3, // next month's bundle waits for Wi-Fi
    DownloadFailed = 4,
    UnzipFailed = 5,
    Ready = 6,
};

// The month's picture bundles of the sign-in game: which versions the server names, fetching and unpacking the one
// that is missing, keeping the version in use, clearing the bundles of other months, and finding the plant and
// background pictures in the bundle in use. Each version is one ZIP and one directory in the sign-in directory.
class PLVSignInResourceManager : public QObject {
public:
    static constexpr double kNeededMegabytes = 100;
    static constexpr const char* kVersionKey = "versionNoKey";
    static constexpr const char* kBundleName = "beanImages";
    // A month's bundle is some hundreds of kilobytes of pictures; anything far beyond is not one.
    static constexpr qint64 kLargestBundleBytes = 4 * 1024 * 1024;
    static constexpr quint64 kLargestUnpackedBytes = 16 * 1024 * 1024;
    static constexpr int kMostBundleEntries = 256;

    using Report = std::function<void(bool isCurMonth, PLVSignInResStatus status, double progress)>;

    // What the screen that waits for a bundle hears; dropped with its owner.
    struct Listener {
        std::function<void(double)> progress;
        std::function<void()> success;
        std::function<void()> failure;
    };

    static PLVSignInResourceManager& sharedInstance();

    void setDelegate(const QObject* owner, Listener listener);
    void clearDelegate() { m_listenerOwner = nullptr; }

    // Asks for the versions and fetches what is missing. With less than 100 MB free nothing happens at all. A call
    // while a check runs only replaces the report.
    void signInCheckResourceRequest(Report report = {});
    // Says so, and tells the listener, when there is too little room.
    bool isEnoughStorageAvaiable();

    PLVSignInResStatus resouceState() const { return m_state; }
    // The share of the bundle on its way that has arrived, from 0 to 1.
    double downloadedShare() const { return m_downloadedShare; }
    bool isRequesting() const { return m_isRequesting; }
    std::optional<QString> curVersionNo() const { return m_curVersionNo; }
    // The bundle on its way, or the last one, and the file it goes into.
    const QString& resourceUrl() const { return m_resourceUrl; }
    const QString& resourceSavePath() const { return m_resourceSavePath; }
    const QString& resourceUnzipPath() const { return m_resourceUnzipPath; }
    bool isExistBundle() const;
    bool isBundleExistWithVersion(const QString& version) const;

    // Scale 1, 2, or anything else for 3. The plant picture serves a level when a "_" piece of its name before the
    // "@" is that level. Empty when none does, or when no bundle is in use.
    QString seedState(qint64 level);
    QString seedState(qint64 level, int type);
    QString backgroundImageWithType(int type);
    bool isSameState(qint64 level, qint64 newLevel);
    bool isSameState(qint64 level, qint64 newLevel, int type);

    void clearImage123xs();
    void configLastCurVersionNo(const std::optional<QString>& version);
    QStringList getVersions() const;
    static bool isTimestampInVersions(const QString& timestamp, const QStringList& versions);
    // Removes every entry of the sign-in directory whose second "_" piece names neither month of the last reply.
    void removeBundles();
    void clearAllResouces();
    bool reallyRemoveVersion(const QString& version);

    // Fetches `resourceUrl()` into `resourceSavePath()` and says only whether that worked: nothing is unpacked or
    // cleared away, and a running check stays running.
    void downResouceBundleWithCompletion(std::function<void(bool succeeded)> completion);
    // Unpacks the archive at `resourceSavePath()` into the directory and deletes it. False when it does not open,
    // does not unpack whole, or cannot be deleted afterwards. Slow: the check itself does this on a worker.
    bool unZipResouceBundle(const QString& directory);
    void removeZipIfunZipFailure();
    static std::optional<QJsonObject> convertStringToDictionary(const QString& text);
    // The download's progress, passed on to the report and to the listener.
    void resourceRequestProgress(double fraction);
    // The earliest of more than two names by their second "_" piece, else "-1".
    static QString timeStampSort(const QStringList& names);
    static QString handleImageXs(const QStringList& names, qint64 level);
    static QString handleBackgroundXs(const QStringList& names);

private:
    PLVSignInResourceManager();

    void versionDidArrive(const std::optional<PLVSignInResourceVersionModel>& model);
    void download(const PLVSignInResourceVersionItemModel& item);
    void downloadDidFinish(bool succeeded, const PLVSignInResourceVersionItemModel& item);
    void finishCheck();
    void report(PLVSignInResStatus status, double progress);
    void notifyFailure();
    QStringList& imageList(int type);
    void imagesHandle();
    QString inBundle(const QString& name) const;

    std::optional<PLVSignInResourceVersionModel> m_versionModel;
    std::optional<QString> m_curVersionNo;
    bool m_isRequesting = false;
    QString m_resourceUrl;
    QString m_resourceSavePath;
    QString m_resourceUnzipPath;
    bool m_isDownCurMonth = true;
    PLVSignInResStatus m_state = PLVSignInResStatus::None;
    double m_downloadedShare = 0;
    QStringList m_image1xs;
    QStringList m_image2xs;
    QStringList m_image3xs;
    Report m_retBlock;
    QPointer<const QObject> m_listenerOwner;
    Listener m_listener;
    QPointer<PLVSignInResourceRequest> m_download;
};

} // namespace pelio
