/*
 * Brings book files into a user's local-book directory, finds files there that the shelf has lost,
 * and hands imports over from the default user. The stored file name is also the book's id and the
 * key of its rows, so file, cover and rows are all found from one string. The reading engine is
 * asked about each file before a model is made for it. Adoption links a file into the new user's
 * directory before its rows move, and the number of links later tells which files were handed
 * over.
 */
#include "CommonLibs/Shelf/LocalBookFiles.h"

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/BookFileInspector.h"
#include "CommonLibs/Shelf/ShelfTables.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Files.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

#include <unistd.h>

namespace pelio::LocalBookFiles {
namespace {

QString coverName(const QString& bookID) {
    return bookID + ".cover";
}

QString storedPath(const QString& name) {
    return PLVFileManager::sharedInstance().getLocalBooksDir() + '/' + name;
}

// A link fails when the target name is taken or lies on another file system, and then the bytes
// are copied. A copied original still has one link, so discardAdoptedFiles() leaves it where it
// is.
bool shareFile(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           copyFileReplacing(from, to);
}

BookList importsOf(const PLVKeyValueStore& store) {
    BookList books;
    for (const PLVKeyValueItem& item : store.getAllItemsFromTable(kLocalBooksTable)) {
        // The id becomes part of a file path, so a row whose id is not a plain file name is passed
        // over.
        const BookPtr book = PLVBookModel::fromDBJson(item.itemObject.toObject());
        if (!book->isRecommendBookPlaceholder() && isPlainPathComponent(book->bookID))
            books.append(book);
    }
    return books;
}

// The reading record gets the new user's id on the way; a book without one moves alone. The chain
// stops at the first failure, so the old rows are deleted only after the new ones are written.
bool moveRows(const PLVBookModel& book, const PLVKeyValueStore& from, const PLVKeyValueStore& to) {
    const QString recordTable = PLVBookReadingInfo::kLocalTable;
    const QString storedRecord = from.getStringById(book.bookID, recordTable);
    if (const ReadingInfoPtr record = PLVBookReadingInfo::bookInfoModelWithDBJSONString(storedRecord)) {
        record->userID = to.userId();
        if (!to.putString(record->getJsonString(), book.bookID, recordTable))
            return false;
    }
    return to.putObject(book.toDBJson(), book.bookID, kLocalBooksTable) &&
           from.deleteObjectById(book.bookID, recordTable) && from.deleteObjectById(book.bookID, kLocalBooksTable);
}

} // namespace

// "Novel.EPUB" becomes the digest of "Novel.epub" followed by ".epub". The folder does not count,
// so files of the same name from two folders share one id, and importing the second replaces the
// first.
QString storedName(const QString& path) {
    const QFileInfo file(path);
    const QString extension = '.' + file.suffix().toLower();
    return md5(file.completeBaseName() + extension) + extension;
}

BookPtr import(const QString& path, Transfer transfer) {
    auto book = std::make_shared<PLVBookModel>();
    const QFileInfo file(path);
    book->bookID = storedName(path);
    book->bookName = file.completeBaseName();
    // The base name must not be empty, so a file called just ".epub" is refused, as is an empty
    // file or a directory.
    if (!file.isFile() || file.size() == 0 || book->bookName.isEmpty() || !isPlainPathComponent(book->bookID))
        return nullptr;

    // Before the move, so that a bad file never takes the place of a good one.
    const std::optional<BookFileInfo> info = port<BookFileInspector>().inspect(path);
    if (!info)
        return nullptr;
    const QString target = storedPath(book->bookID);
    // The original stays where it was, so the copy need not wait for the disk before the book opens.
    if (!(transfer == Transfer::Move ? moveFileReplacing(path, target)
                                     : copyFileReplacing(path, target, Durability::Soon)))
        return nullptr;

    // A package names its book; only a file that names nothing is called after itself.
    if (const QString title = info->title.trimmed(); !title.isEmpty())
        book->bookName = title;
    book->bookAuthor = info->author;
    book->bookSource = BookSource::Local;
    book->setOfflineStatus(OfflineStatus::WholeStored);
    const QString cover = coverName(book->bookID);
    // A cover that is absent or cannot be written does not fail the import. The other branch then
    // removes the cover of a replaced file, which would otherwise stay beside the new book.
    if (!info->cover.isEmpty() && writeFileAtomically(storedPath(cover), info->cover))
        book->coverUrl = cover;
    else
        removePath(storedPath(cover));
    return book;
}

BookList strayBooks(const QString& userId, const QSet<QString>& known) {
    BookList books;
    const QDir directory(PLVFileManager::sharedInstance().getLocalBooksDir(userId));
    // In the order they came, which the numbers of nameless ones follow.
    for (const QFileInfo& file : directory.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        const QString bookID = file.fileName();
        std::error_code error;
        // A file with a second name also belongs to the user who adopted it.
        static const QRegularExpression kStoredName("^[0-9a-f]{32}\\.[0-9a-z]+$",
                                                    QRegularExpression::CaseInsensitiveOption);
        // A cover does not match the pattern, as its name has a second dot: the digest, ".epub"
        // and then ".cover". When the links cannot be counted, the file is left alone.
        if (known.contains(bookID) || !kStoredName.match(bookID).hasMatch() ||
            std::filesystem::hard_link_count(file.filesystemAbsoluteFilePath(), error) != 1 || error)
            continue;
        const std::optional<BookFileInfo> info = port<BookFileInspector>().inspect(file.filePath());
        if (!info)
            continue;

        auto book = std::make_shared<PLVBookModel>();
        book->bookID = bookID;
        // The stored name is a digest of the original one, which only the lost row knew.
        const QString title = info->title.trimmed();
        // A title equal to the digest says nothing to a reader and counts as none. The number is
        // the place among all recovered books: after two with titles, a nameless third gets 3.
        book->bookName = title.isEmpty() || title == file.completeBaseName()
                             ? localized("StringBookShelfRecoveredBook").arg(books.size() + 1)
                             : title;
        book->bookAuthor = info->author;
        book->bookSource = BookSource::Local;
        book->setOfflineStatus(OfflineStatus::WholeStored);
        const QString cover = coverName(bookID);
        // A cover already in the directory is kept and not written again.
        if (directory.exists(cover) ||
            (!info->cover.isEmpty() && writeFileAtomically(directory.filePath(cover), info->cover)))
            book->coverUrl = cover;
        books.append(book);
    }
    return books;
}

void discard(const PLVBookModel& book) {
    PLVFileManager::sharedInstance().discard(storedPath(book.bookID));
    PLVFileManager::sharedInstance().discard(storedPath(coverName(book.bookID)));
}

void adoptFromDefaultUser(const QString& userId) {
    if (userId == kDefaultUserId)
        return;
    const PLVKeyValueStore from = PLVDBManager::sharedManager().storeForUser(kDefaultUserId);
    const PLVKeyValueStore to = PLVDBManager::sharedManager().storeForUser(userId);

    for (const BookPtr& book : importsOf(from)) {
        const auto share = [&](const QString& name) {
            const PLVFileManager& files = PLVFileManager::sharedInstance();
            return shareFile(files.getLocalBooksDir(kDefaultUserId) + '/' + name,
                             files.getLocalBooksDir(userId) + '/' + name);
        };
        // Without its file the book's rows stay with the default user, to be tried again at the
        // next adoption. A missing cover does not hold the book back.
        if (!share(book->bookID))
            continue;
        share(coverName(book->bookID));
        to.inTransaction([&] { return moveRows(*book, from, to); });
    }
}

void discardAdoptedFiles() {
    // While the default user has even one import left, nothing is removed: its file may be linked
    // already although its rows did not move.
    if (!importsOf(PLVDBManager::sharedManager().storeForUser(kDefaultUserId)).isEmpty())
        return;

    // A file without a second name was never adopted, and may be the only copy of somebody's book.
    const QDir directory(PLVFileManager::sharedInstance().getLocalBooksDir(kDefaultUserId));
    for (const QFileInfo& file : directory.entryInfoList(QDir::Files)) {
        std::error_code error;
        if (std::filesystem::hard_link_count(file.filesystemAbsoluteFilePath(), error) > 1 && !error)
            removePath(file.filePath());
    }
}

} // namespace pelio::LocalBookFiles
