#pragma once

#include "CommonLibs/Models/BookCatalog.h"
#include "CommonLibs/Models/BookTypes.h"
#include "Platform/System/Notification.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>

#include <optional>

namespace pelio {

// Carries the book id.
inline constexpr Notification<QString> kBookModelOfflineStatus{"NotificationKey_BookModelOfflineStatus"};

// A book, online or imported. A shared model belongs to the main thread; a worker may parse a new one (the from...
// functions) or take a copy, which is cheap.
class PLVBookModel {
public:
    static constexpr int kRecommendPlaceholder = 0x1; // of displayType
    static constexpr QLatin1StringView kRecommendPlaceholderID{"0C8CABFD-62BD-11E6-9C69-F45C899F4A49"};

    QString bookID; // for a local book, the name of its stored file
    QString bookName;
    QString bookAuthor;
    QString coverUrl; // for a local book, the name of the cover file beside it
    int defaultCoverIndex = -1;
    qint64 wordCount = 0;
    qint64 chapterNumber = 0; // as announced by the server
    BookState bookState = BookState::Unknown;
    BookSource bookSource = BookSource::Online;
    BookOptions bookOpts = BookOption::Readable;
    BookClientOptions clientOpts;
    UpdateStatus updateStatus = UpdateStatus::Current;
    PayMode payMode = PayMode::Free;
    int disType = 0;
    qint64 anyUpTime = 0;
    qint64 lastInsTime = 0;
    QString contentUrlBase;
    // The server's seal of the reader's chapter files: the address of a bought chapter carries it in place of the
    // login, which no address should hold. Empty when the catalogue came for nobody in particular.
    QString contentSeal;
    bool isBuy = false;
    bool hasCharged = false; // the user has paid for some of it
    QString externalBid;     // the partner platform's id
    QString lastChapterCid;
    double price = 0;        // a partner book's price, from the partner's information
    bool infoVerify = false; // a partner book has taken over our server's information about it
    int badgeNumber = 0;     // new chapters
    BookActions actionFlag = BookAction::Added;
    qint64 actionTime = 0;
    int displayType = 0;
    QString verification;

    // Not stored.
    // When a partner book's chapter list was last rebuilt from the partner's catalogue.
    std::optional<QDateTime> updateTime;
    QImage coverImage;
    bool selectionStatus = false;
    bool editStatus = false;
    // What the buy records say was spent on it: beans, coupon beans, chapters, and the kind of purchase.
    float sdou = 0;
    float sTicketDou = 0;
    qint64 chapterBuyNum = 0;
    int purchaseType = 0;

    // The whole catalogue reply, chapters included; null when its "data" is malformed.
    static BookPtr fromJsonData(const QJsonObject& reply);
    // A book as the store's pages describe it.
    static BookPtr fromJsonDicFromWebPage(const QJsonObject& dictionary);
    // The "data" of a book information reply.
    static BookPtr fromBookInfoDict(const QJsonObject& info);
    // The shelf entry that stands for all recommended books.
    static BookPtr recommendBookPlaceholder();

    // The stored form, without chapters. A book whose digest does not fit loads as not bought, to be fetched anew.
    static BookPtr fromDBJson(const QJsonObject& json);
    QJsonObject toDBJson() const;

    // Empty for an unknown state.
    static QString bookStateString(BookState state);

    bool isLocalBook() const { return bookSource == BookSource::Local; }
    bool isMiguBook() const { return bookSource == BookSource::Partner; }
    bool isRecommendBookPlaceholder() const { return (displayType & kRecommendPlaceholder) != 0; }
    // In capitals; empty for an online book.
    QString localBookExtension() const;
    bool canRead() const;

    // Charging. All false in an edition that sells nothing.
    bool shouldCharge() const;
    bool isPayByChapter() const;
    bool supportBatchBuy() const;
    bool supportMonthlyBuy() const;
    bool isLimitedFreeAndNotBuyWholeBook() const;
    bool isMonthlyFreeForCurUser() const;
    // Saves when that changes the book.
    void setUpdatedIsMonthlyBook(bool isMonthly);
    // A book sold whole becomes bought with all its chapters; of one sold by chapter, the given chapters do.
    void setIsBuyForChaptersAndAutoSave(const QStringList& chapterIds = {});
    // The server lets the user read these chapters whole before the catalogue says so: they have become free, or a
    // membership covers them. Kept in memory only, since the next catalogue tells how they really stand.
    void setChaptersReadable(const QStringList& chapterIds);

    OfflineStatus getOfflineStatus() const { return m_offlineStatus; }
    void setOfflineStatus(OfflineStatus status) { m_offlineStatus = status; }
    bool isDownloading() const;
    bool isAllOffline() const { return m_offlineStatus == OfflineStatus::WholeStored; }
    // Every chapter that the user may read is stored.
    bool isAllCandidateOffline() const;
    // Turns "downloading" into "stored" and posts kBookModelOfflineStatus. Does not save.
    void updateOfflineStatusForDownload();

    const BookCatalog& catalog() const { return m_catalog; }
    // Takes a catalogue that was built elsewhere, such as one loaded by a worker.
    void setCatalog(BookCatalog catalog);
    void initEmptyChapters() { m_catalog = {}; }
    void addChapterModel(PLVChapterModel chapter);
    const QStringList& chapterIds() const { return m_catalog.chapterIds(); }
    // Volumes included.
    QStringList getChapterIDs() const;
    // The announced number while no catalogue is loaded.
    qint64 chapterCount() const;
    // Rows of the catalogue as it is shown: with volumes, unless they are hidden.
    qint64 catalogItemCount() const;
    bool hideVolumeInCatalog() const { return clientOpts.testFlag(BookClientOption::HideVolumes); }
    bool shouldUpdateCatalog() const;
    bool hasOfflineCatalog() const;
    std::optional<PLVChapterModel> getChapterModelByID(qint64 chapterId) const;
    std::optional<PLVChapterModel> getChapterModelByIndex(qint64 chapterIndex) const;
    std::optional<PLVChapterModel> getChapterModelByCatalogIndex(qint64 row, bool ascending) const;

    // Takes the fields and the catalogue of a freshly fetched model. Saves nothing.
    void updateDataWithNewChapterList(const PLVBookModel& fetched, bool isIncremental);
    // Takes what differs in a freshly fetched model, and saves the book and the chapters that changed.
    void updateBookAndChapterData(const PLVBookModel& fetched, bool allUpdate);
    void updateBookModelWithBookInfoDict(const QJsonObject& info);
    void updateClientOptions();

    // Renews the book's digest (and answers true), or answers whether the stored digest still fits.
    bool doVerification(bool renew);

    // Makes the chapter directory of an online book.
    void prepareBookDir() const;

    // Store the book as it is now, at once or in the background. Only a book on the shelf is stored: one that is just
    // being looked at does not turn up there after a restart, and a late save does not bring a deleted one back.
    void save();
    void asyncSave();

private:
    QString digest() const;
    // The fields that the catalogue and the book information replies spell alike.
    void takeReplyFields(const QJsonObject& data);
    void takeServerFields(const PLVBookModel& fetched);

    OfflineStatus m_offlineStatus = OfflineStatus::None;
    BookCatalog m_catalog;
};

} // namespace pelio
