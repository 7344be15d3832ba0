#include "Content/Catalogue/CatalogKeeper.h"

#include "CommonLibs/Database/ModelQueue.h"
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Content/Catalogue/ChapterListTable.h"
#include "Content/Catalogue/PLVCatalogRequest.h"
#include "Content/PartnerContent.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"

namespace pelio {
namespace {

constexpr int kPartnerCatalogEvent = 90003;
constexpr int kPartnerCatalogFailedEvent = 90004;

ChapterListTable tableOf(const QString& bookID) {
    return {PLVDBManager::sharedManager().defaultKVStore(), bookID};
}

BookPtr parseReply(const QByteArray& scrambled) {
    const std::optional<QString> text = PLVCommonUtility::dataM9Dencrypt(scrambled);
    const std::optional<QJsonObject> reply = text ? parseJsonObject(text->toUtf8()) : std::nullopt;
    return reply ? PLVBookModel::fromJsonData(*reply) : nullptr;
}

// A long novel's reply runs to megabytes, so even the unscrambling is left to a worker.
void fetch(const std::shared_ptr<PLVCatalogRequest>& request, const QString& bookID,
           const CatalogKeeper::FetchCompletion& answer) {
    if (!request || bookID.isEmpty() || !PLVNetWorkManager::isReachable())
        return answer(nullptr);

    // What is bought depends on the user who asked.
    const auto parsed = [bookID, answer, userId = PLVUserManager::sharedInstance().userId()](const BookPtr& fetched) {
        const bool fits = fetched && fetched->bookID == bookID && userId == PLVUserManager::sharedInstance().userId();
        answer(fits ? fetched : nullptr);
    };
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [parsed](PLVBaseRequest& done) {
            modelQueue().run([body = done.response().body] { return parseReply(body); }, processOwner(), parsed);
        },
        [answer](PLVBaseRequest&) { answer(nullptr); });
}

void fetchPartnerCatalog(const BookPtr& book, bool forceLink, const CatalogKeeper::Completion& answer) {
    port<PartnerContent>().requestCatalog(book->externalBid, forceLink, [=](const std::optional<QJsonArray>& chapters) {
        if (chapters && !chapters->isEmpty()) {
            port<PartnerContent>().updateMiguChapterListWithDataArray(*book, *chapters);
            CatalogKeeper::saveChapterlistForBook(*book);
            return answer(true);
        }
        if (chapters && !forceLink)
            return fetchPartnerCatalog(book, true, answer);

        reportClickThenEvent(kPartnerCatalogFailedEvent, Stat::Click_ServerMigu_CatalogFail,
                             Stat::PageView_Server_Migu);
        answer(false);
    });
}

} // namespace

QString CatalogKeeper::bookChaptersTableName(const QString& bookID) {
    return tableOf(bookID).name();
}

void CatalogKeeper::fetchCatalogByBookID(const QString& bookID, qint64 chapterNumber, qint64 anyUpTime,
                                         const QObject* owner, FetchCompletion completion) {
    fetch(std::make_shared<PLVCatalogRequest>(bookID, chapterNumber, anyUpTime), bookID,
          ownedBy(owner, std::move(completion)));
}

void CatalogKeeper::fetchCatalogByBookID(const QString& bookID, qint64 chapterID, const QObject* owner,
                                         FetchCompletion completion) {
    fetch(PLVCatalogRequest::ranged(bookID, chapterID, 1), bookID, ownedBy(owner, std::move(completion)));
}

void CatalogKeeper::fetchAndSaveCatalogByBookModel(const BookPtr& book, qint64 chapterNumber, qint64 anyUpTime,
                                                   const QObject* owner, Completion completion) {
    const Completion answer = ownedBy(owner, std::move(completion));
    if (!book)
        return answer(false);

    fetchCatalogByBookID(book->bookID, chapterNumber, anyUpTime, processOwner(), [=](const BookPtr& fetched) {
        if (!fetched)
            return answer(false);

        book->updateDataWithNewChapterList(*fetched, chapterNumber != 0);
        // The chapters go first: a book that calls itself current must not come back with an older table.
        saveChapterlistForBook(*book);
        book->asyncSave();
        answer(true);
    });
}

void CatalogKeeper::fetchAndSaveMiguCatalogByBookModel(const BookPtr& book, const QObject* owner,
                                                       Completion completion) {
    const Completion answer = ownedBy(owner, std::move(completion));
    if (!book || !book->isMiguBook() || book->externalBid.isEmpty() || !PLVNetWorkManager::isReachable())
        return answer(false);

    reportClickThenEvent(kPartnerCatalogEvent, Stat::Click_ServerMigu_Catalog, Stat::PageView_Server_Migu);
    fetchPartnerCatalog(book, false, answer);
}

void CatalogKeeper::loadChapterlistForBook(const BookPtr& book, const QObject* owner, Completion completion) {
    const Completion answer = ownedBy(owner, std::move(completion));
    if (!book || !book->catalog().isEmpty())
        return answer(book != nullptr);

    const auto loaded = [book, answer](ChapterListTable::Loaded stored) {
        // A fetch may have got there first.
        if (!book->catalog().isEmpty())
            return answer(true);

        // What was read before a changed row stays; the book is fetched whole before its table serves again.
        book->setCatalog(std::move(stored.catalog));
        if (!stored.isVerified) {
            Log::warning("Catalog", "The stored chapters of book " + book->bookID + " fail their verification");
            book->updateStatus = UpdateStatus::FetchWhole;
        }
        answer(book->hasOfflineCatalog());
    };
    modelQueue().run([table = tableOf(book->bookID)] { return table.load(); }, processOwner(), loaded);
}

bool CatalogKeeper::saveChapterlistForBook(const PLVBookModel& book) {
    if (!book.hasOfflineCatalog())
        return false;

    // Without a user the table is made again and left empty: there is nobody to keep the chapters for, and that is no
    // failure.
    return tableOf(book.bookID).later([catalog = book.catalog()](const ChapterListTable& stored) {
        if (!stored.replace(catalog))
            Log::error("Catalog", "Could not write " + stored.name());
    });
}

bool CatalogKeeper::updateSaveChapterlist(const QList<PLVChapterModel>& chapters, const PLVBookModel& book) {
    // Only a table that is there is updated; whether it is, is known before the answer.
    const ChapterListTable table = tableOf(book.bookID);
    return book.hasOfflineCatalog() && table.exists() &&
           table.later([chapters](const ChapterListTable& stored) { stored.update(chapters); });
}

void CatalogKeeper::clearChaptersWithBookID(const QString& bookID) {
    tableOf(bookID).later([](const ChapterListTable& table) { table.drop(); });
}

void CatalogKeeper::updateChapterWithBookID(const QString& bookID, const PLVChapterModel& chapter) {
    tableOf(bookID).later([chapter](const ChapterListTable& table) { table.put(chapter); });
}

void CatalogKeeper::updateChapterDownloadWithBookID(const QString& bookID, const QString& chapterId) {
    tableOf(bookID).later([chapterId](const ChapterListTable& table) {
        if (const auto chapter = table.chapter(chapterId))
            table.put(*chapter);
    });
}

std::optional<PLVChapterModel> CatalogKeeper::getChapterByBookID(const QString& bookID, const QString& chapterId) {
    return tableOf(bookID).chapter(chapterId);
}

std::optional<PLVChapterModel> CatalogKeeper::getFirstChapterByBookID(const QString& bookID) {
    return tableOf(bookID).firstChapter();
}

void CatalogKeeper::storeChapterList(const PLVBookModel& book) {
    saveChapterlistForBook(book);
}

void CatalogKeeper::storeChangedChapters(const QList<PLVChapterModel>& chapters, const PLVBookModel& book) {
    updateSaveChapterlist(chapters, book);
}

} // namespace pelio
