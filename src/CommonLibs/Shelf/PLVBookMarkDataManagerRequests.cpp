// What the shelf asks the book server.

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookInfoRequest.h"
#include "CommonLibs/Shelf/PLVBookShelfRefreshRequest.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {
namespace {

constexpr qint64 kLargestBadge = 99;
constexpr int kBookInfoEvent = 90007;

} // namespace

void PLVBookMarkDataManager::updateBookShelfWithCompletionBlock(const QObject* owner,
                                                                std::function<void(ShelfUpdate)> completion) {
    // The request belongs to the manager and not to `owner`, so the answer reaches the shelf even
    // if the owner dies meanwhile. Only the report depends on the owner, and a null owner gets
    // none.
    checkForUpdates(false, [owner = QPointer(owner), completion](ShelfUpdate update, const BookList&) {
        if (owner)
            complete(completion, update);
    });
}

void PLVBookMarkDataManager::updatePelioBooksWithCompletionBlock(const QObject* owner,
                                                                 std::function<void(const BookList&)> completion) {
    // This takes the same path as the full check, so a background fetch also changes badges,
    // states and stored rows.
    checkForUpdates(true, [owner = QPointer(owner), completion](ShelfUpdate, const BookList& named) {
        if (owner)
            complete(completion, named);
    });
}

void PLVBookMarkDataManager::checkForUpdates(bool inBackground,
                                             std::function<void(ShelfUpdate, const BookList&)> done) {
    if (!PLVNetWorkManager::isReachable()) {
        // `done` runs here before checkForUpdates returns, so callers must be ready for a
        // completion during their own call.
        done({}, {});
        return;
    }

    const auto request = std::make_shared<PLVBookShelfRefreshRequest>(m_onlineBooks, inBackground);
    request->start(this, [this, askedFor = m_userId, done](const Result<QJsonObject>& entries) {
        // A change of user while the request ran makes the answer one for another shelf. It is
        // dropped and reported as a failure.
        if (!entries || askedFor != m_userId) {
            done({}, {});
            return;
        }

        ShelfUpdate update{.succeeded = true};
        BookList named;
        for (auto entry = entries->begin(); entry != entries->end(); ++entry) {
            // Books are looked up again by id, because one may have left the shelf since the
            // question was sent.
            const BookPtr book = bookModelByID(entry.key());
            if (!book || book->isLocalBook())
                continue;
            // `named` takes each shelf book in the reply, new chapters or not. With one entry of 3
            // new chapters, one of 0 and one for a deleted book, `named` holds two books and
            // updatedBooks is 1.
            named.append(book);
            if (updatePelioBook(book, entry.value().toObject()))
                ++update.updatedBooks;
        }
        done(update, named);
    });
}

namespace {

QString namesLanguageKey(const QString& userId) {
    return "shelfNamesLanguage." + userId;
}

QString currentLanguageCode() {
    return language() == Language::English ? "en" : "zh";
}

} // namespace

void PLVBookMarkDataManager::renameBooksForLanguage() {
    const QString key = namesLanguageKey(m_userId);
    const QString wanted = currentLanguageCode();
    const QVariant stored = UserDefaults::value(key);
    // A shelf first seen now was filled in this language.
    if (!stored.isValid() || m_onlineBooks.isEmpty()) {
        // An empty online shelf has no names in an old language, so the present one is recorded
        // without asking.
        UserDefaults::setValue(key, wanted);
        return;
    }
    if (stored.toString() == wanted || !PLVNetWorkManager::isReachable() || m_renamedShelves.contains(key + wanted))
        return;
    // Marked only after the checks above, so being offline does not use up the attempt, and before
    // the requests, so the reload posted at the end cannot start another round. The language is
    // part of the entry: a switch to the other language in the same run gets a round of its own.
    m_renamedShelves.insert(key + wanted);

    BookList books;
    for (const BookPtr& book : m_onlineBooks)
        if (!book->isLocalBook() && !book->isMiguBook())
            books.append(book);
    if (books.isEmpty()) {
        UserDefaults::setValue(key, wanted);
        return;
    }
    // One Round is shared by the callbacks of all the requests, and the last of them settles it.
    struct Round {
        qsizetype waiting = 0;
        bool allAnswered = true;
        bool renamed = false;
    };
    // The full count is set before the first request starts; counting up in the loop could let an
    // early answer end the round too soon.
    auto round = std::make_shared<Round>(Round{.waiting = books.size(), .allAnswered = true, .renamed = false});
    // Must run exactly once per book, after that book's result is noted. With three books and one
    // failure, `waiting` goes 3, 2, 1, 0; the language is then not recorded, but a reload is still
    // posted if another book got a new name. After a change of user neither happens.
    const auto finish = [this, round, key, wanted, askedFor = m_userId] {
        if (--round->waiting > 0 || askedFor != m_userId)
            return;
        // Until every book has its new name, the next load asks again.
        if (round->allAnswered && currentLanguageCode() == wanted)
            UserDefaults::setValue(key, wanted);
        if (round->renamed)
            kShelfBooksReload.post();
    };
    for (const BookPtr& book : books) {
        std::make_shared<PLVBookInfoRequest>(book->bookID)
            ->start(this, [book, round, finish](const Result<QJsonObject>& info) {
                // A failed request and a reply without a name are treated alike: the book keeps
                // its name and the round counts as incomplete.
                const QString name = info ? jsonText((*info)["bookName"]) : QString();
                if (name.isEmpty()) {
                    round->allAnswered = false;
                } else if (name != book->bookName || jsonText((*info)["authorName"]) != book->bookAuthor) {
                    book->bookName = name;
                    if (const QString author = jsonText((*info)["authorName"]); !author.isEmpty())
                        book->bookAuthor = author;
                    book->asyncSave();
                    round->renamed = true;
                }
                finish();
            });
    }
}

bool PLVBookMarkDataManager::updatePelioBook(const BookPtr& book, const QJsonObject& entry) {
    // Without a name the book would drop off the shelf.
    if (const QString name = jsonText(entry["bookName"]); !name.isEmpty())
        book->bookName = name;
    // The next PLVBookShelfRefreshRequest sends this value back to the server with the book's id.
    book->anyUpTime = jsonInteger(entry["anyUpTime"]);
    book->updateStatus = static_cast<UpdateStatus>(jsonInteger(entry["updateType"]));
    book->bookOpts.setFlag(BookOption::Hidden, jsonBool(entry["hide"]));
    book->bookOpts.setFlag(BookOption::Readable, jsonBool(entry["readIsOpen"]));

    // A book to be fetched whole counts as having no new chapters. With an updateChapterNum of 12
    // it gets badge 0 and the method returns false, yet a fully offline copy is still marked as
    // outdated below.
    const bool isRewritten = book->updateStatus == UpdateStatus::FetchWhole;
    const qint64 newChapters = isRewritten ? 0 : jsonInteger(entry["updateChapterNum"]);
    // Clamped while still 64 bits wide, so the cast cannot overflow: 250 becomes 99 and -3 becomes
    // 0.
    book->badgeNumber = static_cast<int>(std::clamp<qint64>(newChapters, 0, kLargestBadge));
    if (book->isAllOffline() && (isRewritten || newChapters > 0))
        book->setOfflineStatus(OfflineStatus::StoredWithNewChapters);

    // Saved last, so that the row gets all the changes made above.
    book->asyncSave();
    return newChapters > 0;
}

void PLVBookMarkDataManager::updateBookInfoWithID(const QString& bookID, const QObject* owner,
                                                  std::function<void(const std::optional<QJsonObject>&)> completion) {
    // Counted before the id is checked, so a call with an empty id is reported too.
    reportEvent(kBookInfoEvent);
    if (bookID.isEmpty()) {
        complete(completion, std::nullopt);
        return;
    }
    // Nothing is applied to the shelf here, so the request is tied to the caller's owner instead
    // of the manager.
    std::make_shared<PLVBookInfoRequest>(bookID)->start(owner, [completion](const Result<QJsonObject>& info) {
        complete(completion, info ? std::optional(*info) : std::nullopt);
    });
}

void PLVBookMarkDataManager::updateBookModelWithID(const QString& bookID, const QObject* owner,
                                                   std::function<void(const BookPtr&)> completion) {
    updateBookInfoWithID(bookID, owner, [completion](const std::optional<QJsonObject>& info) {
        // A failed fetch and an empty id both arrive here as no info and give a null model.
        complete(completion, info ? PLVBookModel::fromBookInfoDict(*info) : nullptr);
    });
}

} // namespace pelio
