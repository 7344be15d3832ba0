/*
 * Works out where the current user's copies of one chapter lie and turns the files there into
 * text. The user's own downloaded file is tried before the one from an offline package, and the
 * preview is read only on request. The paths and the user id are copied in at construction, so
 * reading on a background thread no longer asks the managers that they came from.
 */
#include "Content/Chapters/ChapterFiles.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/PLVEncryptAndUncryptManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QDir>
#include <QFileInfo>

namespace pelio {
namespace {

// A chapter's own file must hold the whole chapter; the preview cache may hold its beginning.
QString downloadedText(const QString& path, bool mustBeWhole) {
    const std::optional<QByteArray> file = readFile(path);
    if (!file)
        return {};

    // A partial document counts as undecodable when the whole is wanted, so one found at the
    // online path is deleted below and the chapter can be fetched anew.
    const QString text = mustBeWhole && PLVEncryptAndUncryptManager::isPartialDocument(*file)
                             ? QString()
                             : PLVEncryptAndUncryptManager::onlineChapterText(*file);
    if (text.isEmpty()) {
        Log::warning("Chapter", "Deleting " + QFileInfo(path).fileName() + ", which does not decode");
        removePath(path);
    }
    return text;
}

} // namespace

ChapterFiles::ChapterFiles(const QString& bookID, const QString& chapterId)
    : online(PLVFileManager::sharedInstance().getOnlineChapterContentFilePathByBookID(bookID, chapterId)),
      offline(PLVFileManager::sharedInstance().getOfflineChapterContentFilePathByBookID(bookID, chapterId)),
      preview(PLVFileManager::sharedInstance().getProbationChapterPathByBookID(bookID, chapterId)),
      userId(PLVUserManager::sharedInstance().userId()) {}

QString ChapterFiles::storedText() const {
    if (!isValid())
        return {};
    if (const QString text = downloadedText(online, true); !text.isEmpty())
        return text;
    // Unlike the downloaded files, an offline file that does not decode stays where it is. A
    // missing one reads as empty bytes and so gives an empty text.
    return PLVEncryptAndUncryptManager::offlineChapterText(readFile(offline).value_or(QByteArray()), userId);
}

QString ChapterFiles::previewText() const {
    return isValid() ? downloadedText(preview, false) : QString();
}

bool ChapterFiles::promotePreview() const {
    // A missing preview is not partial either, so call this only after previewText() has given a
    // text.
    if (PLVEncryptAndUncryptManager::isPartialDocument(readFile(preview).value_or(QByteArray())))
        return false;
    QDir().mkpath(QFileInfo(online).path());
    moveFileReplacing(preview, online);
    return true;
}

} // namespace pelio
