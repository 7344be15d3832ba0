// What the shelf asks the book server.

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookInfoRequest.h"
#include "CommonLibs/Shelf/PLVBookShelfRefreshRequest.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {
namespace {

constexpr qint64 kLargestBadge = 99;
constexpr int kBookInfoEvent = 90007;

} // namespace

void PLVBookMarkDataManager::updateBookShelfWithCompletionBlock(const QObject* owner,
                                                                std::function<void(ShelfUpdate)> completion) {
    checkForUpdates(false, [owner = QPointer(owner), completion](ShelfUpdate update, const BookList&) {
        if (owner)
            complete(completion, update);
    });
}

void PLVBookMarkDataManager::updatePelioBooksWithCompletionBlock(const QObject* owner,
                                                                 std::function<void(const BookList&)> completion) {
    checkForUpdates(true, [owner = QPointer(owner), completion](ShelfUpdate, const BookList& named) {
        if (owner)
            complete(completion, named);
    });
}

void PLVBookMarkDataManager::checkForUpdates(bool inBackground,
                                             std::function<void(ShelfUpdate, const BookList&)> done) {
    if (!PLVNetWorkManager::isReachable()) {
        done({}, {});
        return;
    }

    const auto request = std::make_shared<PLVBookShelfRefreshRequest>(m_onlineBooks, inBackground);
    request->start(this, [this, askedFor = m_userId, done](const Result<QJsonObject>& entries) {
        if (!entries || askedFor != m_userId) {
            done({}, {});
            return;
        }

        ShelfUpdate update{.succeeded = true};
        BookList named;
        for (auto entry = entries->begin(); entry != entries->end(); ++entry) {
            const BookPtr book = bookModelByID(entry.key());
            if (!book || book->isLocalBook())
                continue;
            named.append(book);
            if (updatePelioBook(book, entry.value().toObject()))
                ++update.updatedBooks;
        }
        done(update, named);
    });
}

bool PLVBookMarkDataManager::updatePelioBook(const BookPtr& book, const QJsonObject& entry) {
    // Without a name the book would drop off the shelf.
    if (const QString name = jsonText(entry["bookName"]); !name.isEmpty())
        book->bookName = name;
    book->anyUpTime = jsonInteger(entry["anyUpTime"]);
    book->updateStatus = static_cast<UpdateStatus>(jsonInteger(entry["updateType"]));
    book->bookOpts.setFlag(BookOption::Hidden, jsonBool(entry["hide"]));
    book->bookOpts.setFlag(BookOption::Readable, jsonBool(entry["readIsOpen"]));

    const bool isRewritten = book->updateStatus == UpdateStatus::FetchWhole;
    const qint64 newChapters = isRewritten ? 0 : jsonInteger(entry["updateChapterNum"]);
    book->badgeNumber = static_cast<int>(std::clamp<qint64>(newChapters, 0, kLargestBadge));
    if (book->isAllOffline() && (isRewritten || newChapters > 0))
        book->setOfflineStatus(OfflineStatus::StoredWithNewChapters);

    book->asyncSave();
    return newChapters > 0;
}

void PLVBookMarkDataManager::updateBookInfoWithID(const QString& bookID, const QObject* owner,
                                                  std::function<void(const std::optional<QJsonObject>&)> completion) {
    reportEvent(kBookInfoEvent);
    if (bookID.isEmpty()) {
        complete(completion, std::nullopt);
        return;
    }
    std::make_shared<PLVBookInfoRequest>(bookID)->start(owner, [completion](const Result<QJsonObject>& info) {
        complete(completion, info ? std::optional(*info) : std::nullopt);
    });
}

void PLVBookMarkDataManager::updateBookModelWithID(const QString& bookID, const QObject* owner,
                                                   std::function<void(const BookPtr&)> completion) {
    updateBookInfoWithID(bookID, owner, [completion](const std::optional<QJsonObject>& info) {
        complete(completion, info ? PLVBookModel::fromBookInfoDict(*info) : nullptr);
    });
}

} // namespace pelio
