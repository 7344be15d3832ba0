#pragma once

#include <QFlags>
#include <QString>

#include <memory>

// How the reading screen sees a book, wherever the book came from.
namespace pelio {

enum class EKOBookOption {
    LocalFile = 0x1,
    Serializing = 0x2,
    // Must be charged, and no membership of the user covers it.
    MustPay = 0x4,
    CatalogStored = 0x8,
    // Every chapter that the user may read is on the device.
    AllOffline = 0x10,
    // Was downloaded whole and has grown since.
    OfflineOutdated = 0x20,
    // Must be charged, or is free for a limited time only: just its preview chapters can be downloaded.
    MustBuy = 0x40,
    PayByChapter = 0x80,
    Partner = 0x100,
    BatchBuy = 0x200,
    MonthlyBuy = 0x400,
};
Q_DECLARE_FLAGS(EKOBookOptions, EKOBookOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(EKOBookOptions)

inline constexpr EKOBookOptions kLocalBookOptions =
    EKOBookOption::LocalFile | EKOBookOption::CatalogStored | EKOBookOption::AllOffline;

struct EKOBookItem {
    QString bookID;
    QString bookName;
    QString bookAuthor;
    QString localPath; // a local book's file, or an online book's chapter directory
    qint64 chapterCount = 0;
    QString externalBid;
    EKOBookOptions options;

    // Whether any bit of the mask is set.
    bool hasOptionSet(EKOBookOptions mask) const { return options.testAnyFlags(mask); }
};

struct EKOChapterItem {
    QString bookID;
    qint64 chapterID = 0; // for a local book, the index
    QString chapterName;
    qint64 chapterIndex = 0;
    qint64 startCatalogIndex = -1; // the chapter's first catalogue row, or the last one before it
    qint64 pageCount = 0;          // 0 while not paginated
    float startProgress = 0;       // shares of the whole book
    float endProgress = 0;
    bool shouldUserPay = false;
    bool previewMode = false;
    bool isDoingPaginate = false;
    qint64 words = 0; // characters as last paginated; 0 for a local book
    qint64 payStatus = 0;

    // Asks the data hub every time, so it follows the chapter's file. Main thread only.
    bool isDownloaded() const;
};

// The bookmark pair survives a new pagination; the page index does not.
struct EKOReadingProgress {
    float curProgress = 0;   // share of the whole book
    qint64 bookmarkType = 0; // 0 chapter start, 1 character offset, 2 source offset
    qint64 bookmarkPos = 0;
    qint64 pageIndex = 0;
};

// One row of the catalogue.
struct EKOCatalogItem {
    QString displayName;
    qint64 chapterIndex = 0;
    qint64 chapterID = 0;
    qint64 level = 0;
    QString uri; // local books only: the chapter's file, optionally with a fragment
    bool shouldUserPay = false;
    bool isDownloaded = false;
};

struct EKOChapterPurchaseInfo {
    bool valid = false;
    qint64 payStatus = 0; // how it is sold: 1 with the whole book, 3 by itself
    bool mustPay = false;
    double price = 0;
};

// The hub, the pages and their data source share these on the main thread.
using BookItemPtr = std::shared_ptr<EKOBookItem>;
using ChapterItemPtr = std::shared_ptr<EKOChapterItem>;
using ReadingProgressPtr = std::shared_ptr<EKOReadingProgress>;

} // namespace pelio
