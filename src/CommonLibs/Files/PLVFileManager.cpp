/*
 * Composes the paths of the app's files under two roots, the data directory and the caches
 * directory, and clears away what is no longer wanted. Per-user paths go through inUserDir(),
 * which reads no state beyond the id handed to it; the id of the current user is looked up afresh
 * at each call. A refused id turns into an empty string, which child(), chapterPath() and
 * madeDirectory() pass on unchanged, so a caller has one thing to test for. Deletion goes through
 * a trash directory, which the constructor empties of leftovers at the next start.
 */
#include "CommonLibs/Files/PLVFileManager.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace pelio {
namespace {

constexpr QLatin1StringView kPreviewDir{".probationChapterCache"};
constexpr QLatin1StringView kTrashDir{".trash"};

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

// A file that stands in the directory's place gives way.
QString madeDirectory(const QString& path) {
    // An empty path stands for a refused id and is left alone. The remove() matters only when
    // something other than a directory has the name, since mkpath() cannot make a directory there;
    // when nothing is there it merely fails.
    if (!path.isEmpty() && !QFileInfo(path).isDir()) {
        QFile::remove(path);
        QDir().mkpath(path);
    }
    return path;
}

// Without the test for an empty directory, a refused user id would yield '/' + name, a path at the
// root of the file system.
QString child(const QString& directory, const QString& name) {
    return !directory.isEmpty() && isPlainPathComponent(name) ? directory + '/' + name : QString();
}

void removeInBackground(const QString& path) {
    // The path is captured by value, because the caller's string may be gone by the time the job
    // runs.
    Queue::background().run([path] { removePath(path); });
}

} // namespace

PLVFileManager& PLVFileManager::sharedInstance() {
    // Never deleted, so that code still running while the process exits finds the object in place.
    static PLVFileManager* const manager = new PLVFileManager;
    return *manager;
}

PLVFileManager::PLVFileManager()
    : m_appDir(madeDirectory(AppPaths::documents() + "/iPelio")), m_cachesDir(AppPaths::caches()) {
    madeDirectory(inAppDir(kPreviewDir));
    // Called only for its side effect of making the directory.
    openingDisplayDir();

    // What an earlier run had no time to delete.
    const QDir trash(madeDirectory(inAppDir(kTrashDir)));
    // System adds broken links and special files, which AllEntries alone would pass over.
    for (const QString& name : trash.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        removeInBackground(trash.filePath(name));
}

QString PLVFileManager::getAppConfigInfoFilePath() const {
    return resourcePath("config/AppConfigInfo.plist");
}

QString PLVFileManager::getAppChannelInfoFilePath() const {
    return resourcePath("config/Channel.plist");
}

QString PLVFileManager::getAppThemeColorListFile() const {
    return resourcePath("config/AppThemeColors.plist");
}

QString PLVFileManager::vadavIzudidDir() const {
    return m_appDir;
}

QString PLVFileManager::getAppSettingsInfoFilePath() const {
    return inAppDir("AppSettingsInfo.plist");
}

QString PLVFileManager::getAppFirstInstallFilePath() const {
    return inAppDir(".firstInstall");
}

QString PLVFileManager::getAppInfoFilePath() const {
    return inAppDir("AppInfo.json");
}

QString PLVFileManager::getRechargeProductsPath() const {
    return inAppDir("newProducts");
}

// The server words the operations in the language that asks for them, so each language keeps a copy of its own.
QString PLVFileManager::getAppOperationsListFile() const {
    return inAppDir(language() == Language::English ? "AppOperationsList.en.plist" : "AppOperationsList.plist");
}

QString PLVFileManager::getBeanCouponsDeliverFilePath() const {
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The id becomes part of a file name directly in the data directory, so it is tested here
    // rather than by inUserDir(). User 42 gets BeanCouponsDeliverFile42.plist.
    if (userId.isEmpty() || !isPlainPathComponent(userId))
        return {};
    return inAppDir(QString("BeanCouponsDeliverFile%1.plist").arg(userId));
}

QString PLVFileManager::getUserInfoFilePath() const {
    return inAppDir("UserInfo.plist");
}

QString PLVFileManager::getLoginStatusFilePath() const {
    return inAppDir("LoginStatus.plist");
}

QString PLVFileManager::getUserSettingsInfoFilePath() const {
    return inAppDir("UserSettingsInfo.plist");
}

QString PLVFileManager::getDeviceIDFilePath() const {
    return inAppDir(".deviceId");
}

QString PLVFileManager::getSimulatedSNFilePath() const {
    return inAppDir(".deviceSerial");
}

QString PLVFileManager::getDatabaseFilePath() const {
    return inAppDir("library.db");
}

QString PLVFileManager::getUserStatLogFile() const {
    return inAppDir(".AAACAAAOTGOL");
}

QString PLVFileManager::getUserStatLogBakFile() const {
    return inAppDir(".BBBCAAATBBAK");
}

QString PLVFileManager::getBookBindingRIDFile() const {
    return inAppDir(".booksBingding");
}

QString PLVFileManager::getPreferSelectedPath() const {
    return inAppDir("preferSelect");
}

QString PLVFileManager::getDownloadListFile() const {
    return inAppDir("DownloadInfo.plist");
}

QString PLVFileManager::openingDisplayDir() const {
    return madeDirectory(inAppDir("openingDisplay"));
}

QString PLVFileManager::getLocalReaderSetDir() const {
    return madeDirectory(inAppDir("readSet"));
}

// Looked at and, if need be, made again at each call, so the directory comes back if it was
// removed while the app ran.
QString PLVFileManager::getDownloadCacheDir() const {
    return madeDirectory(m_cachesDir + "/downloadCache");
}

QString PLVFileManager::getLocalTransportCacheDir() const {
    return madeDirectory(m_cachesDir + "/upload");
}

QString PLVFileManager::getLogsDir() const {
    return madeDirectory(m_cachesDir + "/Logs");
}

QString PLVFileManager::getUserDownloadListFile() const {
    return inUserDir(currentUserId(), "DownloadInfo.plist");
}

QString PLVFileManager::getBackgroundFetchBooksListFile() const {
    return inUserDir(currentUserId(), "BackgroundFetchBooksUpdate.plist");
}

QString PLVFileManager::getLocalBooksDir() const {
    return getLocalBooksDir(currentUserId());
}

QString PLVFileManager::getLocalBooksDir(const QString& userId) const {
    return madeDirectory(inUserDir(userId, "localBooks"));
}

// Only composes the path: unlike localBooks, the deletedBooks directory is not made here.
QString PLVFileManager::getDeletedBooksFile(const QString& userId) const {
    return inUserDir(userId, "deletedBooks/deleteBook.plist");
}

void PLVFileManager::prepareUserSpace() const {
    const QString booksDir = inUserDir(currentUserId(), "books");
    if (booksDir.isEmpty())
        return;
    // The user's directory comes first, so that a file standing in its place is removed. For the
    // books directory alone, madeDirectory() would look only at the last part of the path, and
    // mkpath() would fail on that file.
    madeDirectory(QFileInfo(booksDir).path());
    madeDirectory(booksDir);
}

QString PLVFileManager::getChaptersDirByBookID(const QString& bookId) const {
    return child(inUserDir(currentUserId(), "books"), bookId);
}

QString PLVFileManager::getOnlineChapterContentFilePathByBookID(const QString& bookId, const QString& chapterId) const {
    return chapterPath(bookId, chapterId, ".xml");
}

QString PLVFileManager::getOfflineChapterContentFilePathByBookID(const QString& bookId,
                                                                 const QString& chapterId) const {
    return chapterPath(bookId, chapterId, ".plc");
}

QString PLVFileManager::getMiguChapterPathByBookID(const QString& bookId, const QString& chapterId) const {
    return chapterPath(bookId, chapterId, ".mg");
}

QString PLVFileManager::getProbationChapterPathByBookID(const QString& bookId, const QString& chapterId) const {
    // Both ids are tested before hashing, as the digest would make a plain name out of anything.
    // The path holds no user, so a preview is found again whoever is current.
    if (!isPlainPathComponent(bookId) || !isPlainPathComponent(chapterId))
        return {};
    return child(inAppDir(kPreviewDir), md5HexString("probation" + bookId + chapterId));
}

bool PLVFileManager::isChapterExsitByBookID(const QString& bookId, const QString& chapterId) const {
    return QFileInfo::exists(getOnlineChapterContentFilePathByBookID(bookId, chapterId)) ||
           QFileInfo::exists(getOfflineChapterContentFilePathByBookID(bookId, chapterId));
}

bool PLVFileManager::isProbationChapterExsitByBookID(const QString& bookId, const QString& chapterId) const {
    return QFileInfo::exists(getProbationChapterPathByBookID(bookId, chapterId));
}

void PLVFileManager::discard(const QString& path) const {
    // The slash keeps out the data directory itself and neighbours whose names merely begin alike,
    // such as "iPelio2" beside "iPelio".
    if (!path.startsWith(m_appDir + '/') || !QFileInfo::exists(path))
        return;
    // A fresh name for each discard, so that two items of the same name can lie in the trash
    // together. The trash is under the data directory like the item, so the move is normally a
    // mere rename, quick even for a large directory, and the old path is free for reuse at once.
    const QString inTrash = child(madeDirectory(inAppDir(kTrashDir)), QUuid::createUuid().toString(QUuid::Id128));
    if (QDir().rename(path, inTrash))
        removeInBackground(inTrash);
    else
        removePath(path);
}

QString PLVFileManager::inAppDir(const QString& name) const {
    return m_appDir + '/' + name;
}

// Only the id is tested; `name` comes from this class and may contain slashes. The 'u' keeps a
// user's directory apart from the app's own entries: an id of "readSet" gives "ureadSet".
QString PLVFileManager::inUserDir(const QString& userId, const QString& name) const {
    return isPlainPathComponent(userId) ? inAppDir('u' + userId + '/' + name) : QString();
}

QString PLVFileManager::chapterPath(const QString& bookId, const QString& chapterId, const QString& extension) const {
    const QString path = child(getChaptersDirByBookID(bookId), chapterId);
    // The extension is added only to a real path; otherwise a refused id would give ".xml", a
    // relative path that no longer tests as empty. For user 5, book 12 and chapter 7 the result
    // ends in u5/books/12/7.xml.
    return path.isEmpty() ? path : path + extension;
}

} // namespace pelio
