#pragma once

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/Chapters/ChapterContent.h"
#include "Content/ReaderData/ReaderRecords.h"
#include "Content/WeakRef.h"
#include "Platform/System/Result.h"

#include <QList>

#include <functional>
#include <optional>

namespace pelio {

class ImageView;
class PLVDownloadItemDelegate;

// What the user has not been told yet about a book that was refreshed.
enum class BookNotice { LimitedFree = 0x1, MonthlyChanged = 0x2 };
Q_DECLARE_FLAGS(BookNotices, BookNotice)
Q_DECLARE_OPERATORS_FOR_FLAGS(BookNotices)

// Gets null when the chapter was not found.
using ChapterCompletion = std::function<void(const ChapterItemPtr&)>;
// Gets the notices that are due and returns those it has shown.
using BookUpdateCompletion = std::function<BookNotices(BookNotices)>;

// Any of them may be empty.
struct BookDownloadHandlers {
    // A new package is about to be asked for.
    std::function<void()> started;
    // Whether the book is now downloading or already downloaded.
    std::function<void(bool)> completion;
    // The book was not on the shelf, and this is how adding it went.
    std::function<void(AddBookResult)> addedToShelf;
};

// Where the open book's content comes from. Everything happens on the main thread. A completion may be empty, and may
// run before the call returns. The default bodies are the answers of a source that lacks the operation.
class EKODataManagerDelegate : public WeakTarget {
public:
    // Nothing from a source that does not know them; the hub then keeps what the open book has.
    virtual std::optional<EKOBookOptions> getBookOptions() { return std::nullopt; }
    virtual std::optional<qint64> getChapterCount() { return std::nullopt; }

    virtual ChapterItemPtr chapterByID(qint64 /*chapterID*/) { return nullptr; }
    virtual ChapterItemPtr chapterByIndex(qint64 /*index*/) { return nullptr; }
    // Leaves any pagination cache alone.
    virtual ChapterItemPtr noCacheChapterByIndex(qint64 /*index*/) { return nullptr; }
    virtual ChapterItemPtr nextChapter(qint64 /*chapterID*/) { return nullptr; }
    virtual ChapterItemPtr previousChapter(qint64 /*chapterID*/) { return nullptr; }

    virtual qint64 getCatalogItemCount() { return 0; }
    virtual std::optional<EKOCatalogItem> getCatalogItemByIndex(qint64 /*row*/) { return std::nullopt; }
    virtual bool hasOfflineCatalog() { return false; }
    // -1 when the chapter has no such target.
    virtual qint64 getPageIndexForChapter(qint64 /*chapterIndex*/, const QString& /*uri*/) { return -1; }

    virtual bool isBookReadable() { return false; }
    virtual bool isBookAllOffline() { return false; }
    virtual bool isOfflineChapter(qint64 /*chapterID*/) { return false; }
    // The chapter or its preview is on the device.
    virtual bool isOfflineChapterIncludeProbation(qint64 /*chapterID*/) { return false; }

    // Makes this book the current one again after a change of user, putting it on the shelf if need be.
    virtual bool setNewBookModel(const BookItemPtr& /*book*/) { return false; }

    virtual bool isChargedAppVer() { return false; }
    virtual bool isMiguBook() { return false; }
    virtual EKOChapterPurchaseInfo getChapterPurchaseInfo(qint64 /*chapterID*/) { return {}; }
    virtual bool canBatchBuyMiguChapters(qint64 /*chapterID*/) { return false; }
    virtual void setUpdatedIsMonthlyBook(bool /*isMonthly*/) {}
    virtual void setPurchaseResultForChaptersSuccess(const QList<qint64>& /*chapterIDs*/) {}
    virtual void setChaptersReadable(const QList<qint64>& /*chapterIDs*/) {}

    virtual void downloadChapterAll() {}
    virtual void downloadChapter(const QList<qint64>& /*chapterIDs*/) {}
    virtual void preLoadChapterContentByChapterIndex(qint64 /*index*/, bool /*forward*/, bool /*backward*/) {}

    // Finds the chapter, loading or fetching the catalogue when needed. Id 0 means the first chapter; with `errDeal`
    // so does any id that the catalogue lacks.
    virtual void asyncLoadChapter(qint64 /*chapterID*/, bool /*errDeal*/, ChapterCompletion completion) {
        complete(completion, nullptr);
    }
    virtual void chapterContent(qint64 /*chapterID*/, ContentCompletion completion) {
        complete(completion, ChapterContent{});
    }
    // Refreshes the book and its catalogue from the server. Only an online source answers.
    virtual void asyncUpdateBookAndChapterData(BookUpdateCompletion /*completion*/) {}
    // Starts or continues the whole-book download, which `view` (may be null) then follows. Only an online source
    // answers.
    virtual void downloadBook(PLVDownloadItemDelegate* /*view*/, BookDownloadHandlers /*handlers*/) {}
};

enum class AutoBuyChange { Read = 0, CountOne = 1, Refill = 2 };

// Where the open book's reading record is kept. Main thread only.
class EKODataManagerRecordDelegate : public WeakTarget {
public:
    // Changes the record in memory; addOrUpdateBookReadingInfo() of the reader data manager writes it.
    virtual bool saveReadingRecord(qint64 /*chapterID*/, const QString& /*chapterName*/, float /*progress*/,
                                   qint64 /*bookmarkOffset*/, qint64 /*bookmarkType*/) {
        return false;
    }
    // True for ascending.
    virtual bool getReadingInfoCatalogOrder() { return true; }
    virtual void saveReadingInfoCatologOrder(bool /*ascending*/) {}
    // Gives the automatic purchases that are left afterwards.
    virtual qint64 updateAutoBuyCount(AutoBuyChange /*change*/) { return 0; }
    virtual bool setCoverImageForImageView(ImageView* /*view*/) { return false; }
};

} // namespace pelio
