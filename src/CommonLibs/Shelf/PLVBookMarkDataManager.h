#pragma once

#include "CommonLibs/Models/PLVBookModel.h"
#include "Platform/System/Notification.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QSet>

#include <atomic>

namespace pelio {

// Somebody other than the shelf screen has changed the shelf.
inline constexpr Notification<> kShelfBooksRefresh{"NotificationKey_ShelfBooksRefresh"};
inline constexpr Notification<> kShelfBooksReload{"NotificationKey_ShelfBooksReload"};

enum class AddBookResult { Failed = 0, Added = 1, ShelfFull = 2 };

// A book that left the shelf, until the bookmark server has heard of it.
struct DeletedBook {
    QString bookID;
    qint64 actionTime = 0;
    BookSource bookSource = BookSource::Online;
};

struct ShelfUpdate {
    bool succeeded = false;
    int updatedBooks = 0; // those with new chapters
};

// The current user's bookshelf. It is loaded on first use and follows a change of user. Main thread only, unless
// noted. A book is valid when it has a name and its id is a plain path component.
class PLVBookMarkDataManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultMaxCount = 300;

    static PLVBookMarkDataManager& sharedInstance();

    // Reads the shelf and the pending deletions. Models that are already in use stay the shelf's own.
    void loadUserBooks(const QString& userId);
    // Forgets the books in memory, as after a logout, and emits shelfCleared. Nothing stored is touched.
    void clearBookTableWithType();

    // Online and partner books first, then local ones, each in the order they were added.
    BookList userBooks() const;
    // Partner books included.
    BookList onlineBooksArray() const { return m_onlineBooks; }
    QStringList onlineBookIDArray() const;
    BookList miguBooksArray() const;
    // The partner books of that user worth asking about in a background fetch: unfinished, with a last chapter, and
    // read nearly to their end. At most 101.
    BookList loadMiguBooksForBackgroundFetch(const QString& userId) const;
    BookList localBooksArray() const { return m_localBooks; }

    // Display order: newest first by reading time, or by the time of adding for a book never read, at most
    // bookMarksMaxCount. The book read last becomes the recent book and heads the list; only the recommendation
    // placeholder can stand before it.
    BookList sortedUserBooks();
    BookPtr recentBookModel() const { return m_recentBook; }
    void setRecentBookModel(const BookPtr& book) { m_recentBook = book; }

    BookPtr bookModelByID(const QString& bookID) const { return m_booksByID.value(bookID); }
    bool isBookIDExist(const QString& bookID) const { return m_booksByID.contains(bookID); }
    bool isBookExist(const BookPtr& book) const { return book && isBookIDExist(book->bookID); }
    // Safe on any thread once the manager exists.
    bool isBookShelfOverMax() const { return m_bookCount >= m_maxCount; }
    int bookMarksMaxCount() const { return m_maxCount; }
    void setBookMarksMaxCount(int count) { m_maxCount = count; }

    // A local book's file, or an online book's chapter directory.
    QString findModelPathWithBookModel(const PLVBookModel& book) const;
    QString readingInfoTableNameWithBookId(const QString& bookID) const;

    // The user adds a book. One that is there already counts as added; one that was paid for is added to a full shelf
    // too, with a notice.
    AddBookResult addBookFromBookStoreWithModel(const BookPtr& book);
    // Adds a valid book as it is, whatever the limit.
    AddBookResult addBookDirectlyWithModel(const BookPtr& book);
    bool addOrUpdateRecommendBookWithModel(const BookPtr& book);
    // The shipped books, once per user, and a list in the form of the store's pages. True when a book was added.
    bool addPresetBooksForUser(const QString& userId);
    bool addRemotePresentBooks(const QJsonArray& books);
    // Tells the user why a book was not added; nothing for Added.
    static void showAddToShelfToastView(AddBookResult result);

    // Whether a file of this name was imported before.
    bool localBookAddCheckRecur(const QString& path) const;
    // Moves a received file onto the shelf, replacing an earlier import of that name. A file that is no book stays
    // where it is, and so does the earlier import. Heeds the shelf's limit.
    AddBookResult addBookFromWifiImportWithPath(const QString& path);
    // The same for a file of the user's own, which is copied. Heeds the shelf's limit.
    AddBookResult addBookFromFile(const QString& path);
    // The shelf book that an import of this file gave, or null.
    BookPtr localBookForFile(const QString& path) const;

    // Removes books with their rows and files, and remembers the deletion for the bookmark server.
    void deleteBook(const BookPtr& book);
    void deleteBooks(const BookList& books);
    // The same for a deletion that came from that server.
    void deleteBookRemovedElsewhere(const BookPtr& book);
    const QMap<QString, DeletedBook>& deletedBooks() const { return m_deletedBooks; }
    bool saveDeletedBooks();
    // The server now knows all about these books: their action flags and pending deletions end.
    void clearAllLocalBooksSyncFlag(const QSet<QString>& settledBookIDs);

    // Asks the server for new chapters and applies its answer, whether or not `owner` is still there. Completions are
    // always called once, and never after their owner is gone.
    void updateBookShelfWithCompletionBlock(const QObject* owner, std::function<void(ShelfUpdate)> completion);
    // For a background fetch: checks the books read nearly to their end and gives those that the reply names.
    void updatePelioBooksWithCompletionBlock(const QObject* owner, std::function<void(const BookList&)> completion);
    // Applies one entry of such an answer. True when the book has new chapters.
    bool updatePelioBook(const BookPtr& book, const QJsonObject& entry);

    // Fetches what the server knows of any book, as its checked "data" or as a new model; nothing on failure.
    void updateBookInfoWithID(const QString& bookID, const QObject* owner,
                              std::function<void(const std::optional<QJsonObject>&)> completion);
    void updateBookModelWithID(const QString& bookID, const QObject* owner,
                               std::function<void(const BookPtr&)> completion);

signals:
    // The book is still on the shelf, so readingInfoTableNameWithBookId still knows it. Whoever keeps its reading
    // record, its catalogue or its download drops them now.
    void willDeleteBook(const pelio::BookPtr& book);
    // Whoever holds the user's records, downloads or current online book in memory drops them now.
    void shelfCleared();

private:
    friend class PLVBookModel;
    enum class When { Now, Later };

    PLVBookMarkDataManager();

    void store(PLVBookModel& book, When when);
    void insert(const BookPtr& book);
    void remove(const BookPtr& book);
    // Puts back on the shelf the books whose files the shelf has lost, as after a damaged database.
    void adoptStrayBooks();
    void forgetBooks();
    void markAdded(const BookPtr& book);
    AddBookResult addImportedBook(const BookPtr& imported);
    void checkForUpdates(bool inBackground, std::function<void(ShelfUpdate, const BookList& named)> done);
    // The names of the server's books were stored in the language of their day: after a change of language they are
    // asked for again, so that the shelf, the reader and the store call a book alike.
    void renameBooksForLanguage();

    QString m_userId;
    BookList m_onlineBooks;
    BookList m_localBooks;
    QHash<QString, BookPtr> m_booksByID;
    // This user's models that somebody may still hold, so that a reload does not part them from the shelf.
    QHash<QString, std::weak_ptr<PLVBookModel>> m_lentBooks;
    QMap<QString, DeletedBook> m_deletedBooks;
    BookPtr m_recentBook;
    std::atomic<int> m_bookCount = 0;
    std::atomic<int> m_maxCount = kDefaultMaxCount;
    // Each user's shelf is renamed at most once a run, whatever its answers: the shelf's own reload must not ask again.
    QSet<QString> m_renamedShelves;
};

} // namespace pelio
