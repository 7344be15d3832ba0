#pragma once

#include <QString>

namespace pelio {

// Where the app keeps what. Paths of "the user" follow whoever is current when they are asked for, so ask on the main
// thread and hand the path to the worker; the other paths may be asked for on any thread.
//
// Ids come from servers, pages and links: one that is not a plain path component gets an empty path.
class PLVFileManager {
public:
    // Makes the directory tree on first use.
    static PLVFileManager& sharedInstance();

    // Shipped files.
    QString getAppConfigInfoFilePath() const;
    QString getAppChannelInfoFilePath() const;
    QString getAppThemeColorListFile() const;

    // The app's data directory and the files in it.
    QString vadavIzudidDir() const;
    QString getAppSettingsInfoFilePath() const;
    QString getAppFirstInstallFilePath() const;
    QString getAppInfoFilePath() const;
    QString getAppOperationsListFile() const;
    QString getUserInfoFilePath() const;
    QString getLoginStatusFilePath() const;
    QString getUserSettingsInfoFilePath() const;
    QString getDeviceIDFilePath() const;
    QString getSimulatedSNFilePath() const;
    QString getDatabaseFilePath() const;
    QString getUserStatLogFile() const;
    QString getUserStatLogBakFile() const;
    QString getBookBindingRIDFile() const;
    QString getPreferSelectedPath() const;
    // The last product lists the server sent.
    QString getRechargeProductsPath() const;
    // The last coupon delivery of the current user; empty without a user id that can name a file.
    QString getBeanCouponsDeliverFilePath() const;
    // Where older versions kept the download list.
    QString getDownloadListFile() const;

    // Directories that exist when they are returned.
    QString openingDisplayDir() const;
    QString getLocalReaderSetDir() const;
    QString getDownloadCacheDir() const;
    QString getLocalTransportCacheDir() const;
    QString getLogsDir() const;

    // Makes the current user's directory and the books directory in it.
    void prepareUserSpace() const;
    QString getUserDownloadListFile() const;
    QString getBackgroundFetchBooksListFile() const;
    // The directory exists when it is returned.
    QString getLocalBooksDir() const;
    QString getLocalBooksDir(const QString& userId) const;
    QString getDeletedBooksFile(const QString& userId) const;

    // Chapter files. Nothing is created here.
    QString getChaptersDirByBookID(const QString& bookId) const;
    QString getOnlineChapterContentFilePathByBookID(const QString& bookId, const QString& chapterId) const;
    QString getOfflineChapterContentFilePathByBookID(const QString& bookId, const QString& chapterId) const;
    // A partner chapter, kept encrypted; empty unless both ids are plain names.
    QString getMiguChapterPathByBookID(const QString& bookId, const QString& chapterId) const;
    QString getProbationChapterPathByBookID(const QString& bookId, const QString& chapterId) const;
    // Whether the online or the offline file is there.
    bool isChapterExsitByBookID(const QString& bookId, const QString& chapterId) const;
    bool isProbationChapterExsitByBookID(const QString& bookId, const QString& chapterId) const;

    // Takes a file or directory of the data directory out of the way at once and deletes it in the background.
    void discard(const QString& path) const;

private:
    PLVFileManager();

    QString inAppDir(const QString& name) const;
    QString inUserDir(const QString& userId, const QString& name) const;
    QString chapterPath(const QString& bookId, const QString& chapterId, const QString& extension) const;

    QString m_appDir;
    QString m_cachesDir;
};

} // namespace pelio
