/*
 * Answers the reader's questions about the current book by translating between the content
 * manager, the shelf, the partner port and the reader's own item types. The book itself is not
 * kept here: calls ask the content manager for it and give an empty, zero or default answer when
 * there is none. The longest path is asyncLoadChapter(), which uses the stored catalogue if it may
 * and otherwise has fetchCatalog() ask the server or the partner. When that fails, the stored
 * catalogue can serve after all, and m_fallbackOpening remembers this for one opening.
 */
#include "Content/DataSource/PLVBookReaderDataSource.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "Content/DataSource/BookCover.h"
#include "Content/DataSource/BookDownload.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/PartnerContent.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"

namespace pelio {
namespace {

PLVBookReaderDataManager& content() {
    return PLVBookReaderDataManager::sharedInstance();
}

PLVBookMarkDataManager& shelf() {
    return PLVBookMarkDataManager::sharedInstance();
}

BookPtr currentBook() {
    return content().currentBookModel();
}

// Goes through makeReadingInfoCurrent() and not through a plain lookup, so even callers that only
// ask a question use that route. Null when no book is open.
ReadingInfoPtr currentRecord() {
    const BookPtr book = currentBook();
    return book ? content().makeReadingInfoCurrent(book->bookID) : nullptr;
}

QStringList idTexts(const QList<qint64>& ids) {
    QStringList texts;
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return texts;
}

// Takes a bare id, unlike ChapterLoader::isStored(), so it can also answer for a chapter that the
// catalogue lacks.
bool isChapterStored(const PLVBookModel& book, const QString& chapterId) {
    return book.isMiguBook() ? port<PartnerContent>().isChapterStored(book.bookID, chapterId)
                             : PLVFileManager::sharedInstance().isChapterExsitByBookID(book.bookID, chapterId);
}

// The first chapter of a volume carries the volume's name in front of its own.
QString nameWithVolume(const PLVChapterModel& chapter, const PLVBookModel& book) {
    const QString name = chapter.trimmedName();
    if (book.hideVolumeInCatalog() || !chapter.isFirstChildInVol())
        return name;

    const auto volume = book.catalog().entry(chapter.volumeID);
    const QString volumeName = volume ? volume->trimmedName() : QString();
    // A volume "Part One" and its first chapter "Dawn" give "Part One Dawn". Equal names are shown
    // once, and a chapter without a name takes the volume's.
    if (volumeName.isEmpty() || volumeName == name)
        return name;
    return name.isEmpty() ? volumeName : volumeName + ' ' + name;
}

// The number of chapters to tell the server when only newer ones are wanted; 0 asks for all.
qint64 incrementalChapterNumber(const PLVBookModel& book) {
    // Volume rows must not make up for chapters that are missing.
    const bool isComplete =
        book.chapterNumber == book.catalogItemCount() && book.chapterNumber == book.chapterIds().size();
    // With a chapterNumber of 100, the answer is 100 only when there are 100 items and 100 chapter
    // ids. If 98 ids and 2 volume rows make up the 100 items, the ids give the gap away and the
    // answer is 0.
    return book.updateStatus == UpdateStatus::NewChapters && isComplete ? book.chapterNumber : 0;
}

// The catalogue is fetched only once the book's information is verified. If it is not, the shelf
// refreshes it, the partner port puts it into the model, and the catalogue follows. A failed
// refresh answers false without asking for the catalogue.
void fetchPartnerBook(const BookPtr& book, const CatalogKeeper::Completion& completion) {
    if (port<PartnerContent>().isBookInfoVerified(*book))
        return content().fetchAndSaveMiguCatalogByBookModel(book, processOwner(), completion);

    shelf().updateBookInfoWithID(book->bookID, processOwner(), [=](const std::optional<QJsonObject>& info) {
        if (!info)
            return completion(false);
        port<PartnerContent>().updateBookModelWithBookInfoDict(*book, *info);
        content().fetchAndSaveMiguCatalogByBookModel(book, processOwner(), completion);
    });
}

// Each notice comes up until the reader has shown it once.
void offerNotices(PLVBookModel& book, const BookUpdateCompletion& completion) {
    if (!completion)
        return;

    // The completion runs even when this set stays empty, so the caller also learns that the
    // update is over.
    BookNotices due;
    due.setFlag(BookNotice::LimitedFree, book.isLimitedFreeAndNotBuyWholeBook() &&
                                             !book.clientOpts.testFlag(BookClientOption::LimitedFreeNoticed));
    due.setFlag(BookNotice::MonthlyChanged, book.clientOpts.testFlag(BookClientOption::MonthlyChanged));

    // The two flags run in opposite directions: LimitedFreeNoticed is set once its notice has been
    // shown, while MonthlyChanged is cleared. A notice that the reader does not report as shown
    // keeps its flag and is offered again at the next call.
    const BookNotices shown = completion(due);
    if (shown.testFlag(BookNotice::LimitedFree))
        book.clientOpts.setFlag(BookClientOption::LimitedFreeNoticed);
    if (shown.testFlag(BookNotice::MonthlyChanged))
        book.clientOpts.setFlag(BookClientOption::MonthlyChanged, false);
    if (shown)
        book.asyncSave();
}

BookPtr bookModelOf(const EKOBookItem& item) {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = item.bookID;
    book->bookName = item.bookName;
    book->bookAuthor = item.bookAuthor;
    book->chapterNumber = item.chapterCount;
    book->externalBid = item.externalBid;
    // Anything but NewChapters keeps incrementalChapterNumber() at 0, so the whole catalogue is
    // requested although chapterNumber is already filled in.
    book->updateStatus = UpdateStatus::FetchWhole;
    book->bookOpts = BookOption::Readable;
    book->bookState = item.hasOptionSet(EKOBookOption::Serializing) ? BookState::Serializing : BookState::Finished;

    // Partner wins when an item carries both options.
    if (item.hasOptionSet(EKOBookOption::Partner))
        book->bookSource = BookSource::Partner;
    else if (item.hasOptionSet(EKOBookOption::LocalFile))
        book->bookSource = BookSource::Local;

    book->doVerification(true);
    return book;
}

} // namespace

// What one asyncLoadChapter() call was asked, copied into its callbacks. Book and opening number
// are taken at the start, so a late answer still concerns that book and can tell whether another
// opening has begun since.
struct PLVBookReaderDataSource::ChapterQuery {
    BookPtr book;
    quint64 opening;
    qint64 chapterID;
    // Lets the first chapter stand in when the wanted one is not found.
    bool errDeal;
    ChapterCompletion completion;
};

// Created on first use and never destroyed, so callbacks that hold `this` stay valid for the life
// of the process.
PLVBookReaderDataSource& PLVBookReaderDataSource::sharedInstance() {
    static auto* source = new PLVBookReaderDataSource;
    return *source;
}

BookItemPtr PLVBookReaderDataSource::transBookModel(const BookPtr& book) {
    if (!book)
        return nullptr;

    return std::make_shared<EKOBookItem>(EKOBookItem{
        .bookID = book->bookID,
        .bookName = book->bookName,
        .bookAuthor = book->bookAuthor,
        .localPath = shelf().findModelPathWithBookModel(*book),
        .chapterCount = book->chapterCount(),
        .externalBid = book->externalBid,
        .options = getBookOptions(*book),
    });
}

ChapterItemPtr PLVBookReaderDataSource::transChapterModel(const std::optional<PLVChapterModel>& chapter,
                                                          const PLVBookModel& book) {
    if (!chapter)
        return nullptr;

    auto item = std::make_shared<EKOChapterItem>();
    item->bookID = chapter->bookID;
    item->chapterID = chapter->chapterId.toLongLong();
    item->chapterName = nameWithVolume(*chapter, book);
    item->chapterIndex = chapter->chapterIndex;
    // Without volume rows, a chapter's place in the list is its chapter index.
    item->startCatalogIndex = book.hideVolumeInCatalog() ? chapter->chapterIndex : chapter->catalogIndex;
    item->payStatus = chapter->payStatus;
    item->shouldUserPay = ChapterLoader::mustBePaid(*chapter, book);

    // Every chapter gets an equal share of the book: index 3 of 8 runs from 3 / 8 = 0.375 to 4 / 8
    // = 0.5.
    if (const auto count = static_cast<float>(book.chapterCount()); count > 0) {
        item->startProgress = static_cast<float>(chapter->chapterIndex) / count;
        item->endProgress = static_cast<float>(chapter->chapterIndex + 1) / count;
    } else if (const ReadingInfoPtr record = content().getBookReadingInfoByBookID(book.bookID)) {
        // Without a chapter count the recorded progress stands in, with a negative value raised to
        // 0.
        item->startProgress = std::max(record->readingProgress, 0.0f);
    }
    return item;
}

EKOBookOptions PLVBookReaderDataSource::getBookOptions(const PLVBookModel& book) {
    if (book.isLocalBook())
        return kLocalBookOptions;

    using enum EKOBookOption;
    EKOBookOptions options;
    options.setFlag(Serializing, book.bookState == BookState::Serializing);
    options.setFlag(MustPay, book.shouldCharge() && !book.isMonthlyFreeForCurUser());
    options.setFlag(CatalogStored, sharedInstance().hasUsableCatalog(book));
    // A download keeps the offline status in the shelf's own model, and a book page may open the reader on a fresh
    // copy of a book that is on the shelf.
    const BookPtr shelved = shelf().bookModelByID(book.bookID);
    const PLVBookModel& stored = shelved ? *shelved : book;
    options.setFlag(AllOffline, stored.isAllCandidateOffline());
    options.setFlag(OfflineOutdated, stored.getOfflineStatus() == OfflineStatus::StoredWithNewChapters);
    // MustBuy and MustPay can differ. A membership that covers the book clears MustPay but not
    // MustBuy, and a book that is free for a limited time and not bought sets MustBuy whether or
    // not it charges now.
    options.setFlag(MustBuy, book.shouldCharge() || book.isLimitedFreeAndNotBuyWholeBook());
    options.setFlag(PayByChapter, book.isPayByChapter());
    options.setFlag(Partner, book.isMiguBook());
    options.setFlag(BatchBuy, book.supportBatchBuy());
    options.setFlag(MonthlyBuy, book.supportMonthlyBuy());
    return options;
}

std::optional<EKOBookOptions> PLVBookReaderDataSource::getBookOptions() {
    const BookPtr book = currentBook();
    // Without a book this is an empty set and not nullopt; getChapterCount() gives 0 in the same
    // way.
    return book ? getBookOptions(*book) : EKOBookOptions();
}

std::optional<qint64> PLVBookReaderDataSource::getChapterCount() {
    const BookPtr book = currentBook();
    return book ? book->chapterCount() : 0;
}

// Beyond hasOfflineCatalog(), a catalogue is usable only for the current book and only during the
// opening that recorded a fallback. The next opening number ends that by itself. The book is
// compared by address, so another model of the same book does not qualify.
bool PLVBookReaderDataSource::hasUsableCatalog(const PLVBookModel& book) const {
    const bool isFallingBack = &book == currentBook().get() && m_fallbackOpening == content().openingNumber();
    return book.hasOfflineCatalog() || (isFallingBack && !book.chapterIds().isEmpty());
}

bool PLVBookReaderDataSource::hasOfflineCatalog() {
    const BookPtr book = currentBook();
    return book && hasUsableCatalog(*book);
}

// An id of 0 leads to the first chapter, and with `orFirst` so does an unknown id. Both need a
// usable catalogue; without one the result is null.
ChapterItemPtr PLVBookReaderDataSource::resolveChapter(const PLVBookModel& book, qint64 chapterID, bool orFirst) const {
    std::optional<PLVChapterModel> chapter = book.getChapterModelByID(chapterID);
    if (!chapter && (orFirst || chapterID == 0) && hasUsableCatalog(book))
        chapter = book.getChapterModelByIndex(0);
    return transChapterModel(chapter, book);
}

ChapterItemPtr PLVBookReaderDataSource::chapterByID(qint64 chapterID) {
    const BookPtr book = currentBook();
    return book ? resolveChapter(*book, chapterID, false) : nullptr;
}

ChapterItemPtr PLVBookReaderDataSource::chapterByIndex(qint64 index) {
    const BookPtr book = currentBook();
    return book ? transChapterModel(book->getChapterModelByIndex(index), *book) : nullptr;
}

ChapterItemPtr PLVBookReaderDataSource::neighbour(qint64 chapterID, int step) {
    const BookPtr book = currentBook();
    // An id of 0 has no neighbours, although chapterByID() can resolve it to the first chapter.
    // Stepping by chapterIndex passes over volume rows.
    const auto chapter = book && chapterID != 0 ? book->getChapterModelByID(chapterID) : std::nullopt;
    return chapter ? chapterByIndex(chapter->chapterIndex + step) : nullptr;
}

qint64 PLVBookReaderDataSource::getCatalogItemCount() {
    const BookPtr book = currentBook();
    return book ? book->catalogItemCount() : 0;
}

std::optional<EKOCatalogItem> PLVBookReaderDataSource::getCatalogItemByIndex(qint64 row) {
    const BookPtr book = currentBook();
    const auto entry = book ? book->getChapterModelByCatalogIndex(row, true) : std::nullopt;
    if (!entry)
        return std::nullopt;

    // A volume's row leads to the chapter that follows it.
    const PLVChapterModel chapter =
        entry->isVolume() ? book->getChapterModelByIndex(entry->chapterIndex).value_or(*entry) : *entry;
    // Name and level describe the row itself, while index, id, payment and storage describe the
    // chapter that it leads to. A volume with no chapter after it falls back on its own entry.
    // Chapters are at level 2 only when volume rows are shown above them.
    return EKOCatalogItem{
        .displayName = entry->trimmedName(),
        .chapterIndex = chapter.chapterIndex,
        .chapterID = chapter.chapterId.toLongLong(),
        .level = entry->isVolume() || book->hideVolumeInCatalog() ? 1 : 2,
        .shouldUserPay = ChapterLoader::mustBePaid(chapter, *book),
        .isDownloaded = isChapterStored(*book, chapter.chapterId),
    };
}

bool PLVBookReaderDataSource::isBookReadable() {
    const BookPtr book = currentBook();
    return book && book->canRead();
}

bool PLVBookReaderDataSource::isBookAllOffline() {
    const BookPtr book = currentBook();
    if (!book)
        return false;
    // The shelf's model counts first, for the same reason as in getBookOptions().
    const BookPtr shelved = shelf().bookModelByID(book->bookID);
    return (shelved ? *shelved : *book).isAllOffline();
}

bool PLVBookReaderDataSource::isOfflineChapter(qint64 chapterID) {
    const BookPtr book = currentBook();
    return book && isChapterStored(*book, QString::number(chapterID));
}

bool PLVBookReaderDataSource::isOfflineChapterIncludeProbation(qint64 chapterID) {
    if (isOfflineChapter(chapterID))
        return true;

    // Partner chapters do not pass through the preview cache, so for them only the stored text
    // counts.
    const BookPtr book = currentBook();
    return book && !book->isMiguBook() &&
           PLVFileManager::sharedInstance().isProbationChapterExsitByBookID(book->bookID, QString::number(chapterID));
}

bool PLVBookReaderDataSource::setNewBookModel(const BookItemPtr& item) {
    if (!item)
        return false;

    // A book on the shelf keeps its own model and saved state, and the item's other fields are
    // ignored. FetchWhole rules out an incremental request for its catalogue.
    if (const BookPtr shelved = shelf().bookModelByID(item->bookID)) {
        shelved->updateStatus = UpdateStatus::FetchWhole;
        content().setCurrentBookModel(shelved);
        return true;
    }

    const BookPtr book = bookModelOf(*item);
    book->prepareBookDir();
    content().setCurrentBookModel(book);
    shelf().addBookFromBookStoreWithModel(book);
    return true;
}

bool PLVBookReaderDataSource::isChargedAppVer() {
    return PLVAppInfoManager::sharedInstance().isChargedAppVer();
}

bool PLVBookReaderDataSource::isMiguBook() {
    const BookPtr book = currentBook();
    return book && book->isMiguBook();
}

EKOChapterPurchaseInfo PLVBookReaderDataSource::getChapterPurchaseInfo(qint64 chapterID) {
    const BookPtr book = currentBook();
    if (!book)
        return {};

    const auto chapter = book->getChapterModelByID(chapterID);
    // Without a verified chapter there is no price or status to give, so only `valid` is filled
    // in: true for an ordinary book, false for a partner's.
    if (!chapter || !chapter->isVerified())
        return {.valid = !book->isMiguBook()};

    // A chapter whose text is on the device needs no payment, whatever its status says.
    const bool mustPay = ChapterLoader::mustBePaid(*chapter, *book) && !isChapterStored(*book, chapter->chapterId);
    const auto payMode = static_cast<qint64>(book->payMode);
    // A partner chapter is described by the book's pay mode and the book's price, not by its own
    // status and price.
    if (book->isMiguBook())
        return {true, payMode, mustPay, port<PartnerContent>().bookPrice(*book)};

    // Any positive status means "paid", but only two of them say how the chapter is sold.
    const auto status = static_cast<PayMode>(chapter->payStatus);
    // A status of 0 or below is passed on as it is, and so are the two known sale modes. Any other
    // positive status is replaced by the book's pay mode.
    const bool isKnown = chapter->payStatus <= 0 || status == PayMode::WholeBook || status == PayMode::ByChapter;
    return {true, isKnown ? chapter->payStatus : payMode, mustPay, chapter->chapterPrice};
}

bool PLVBookReaderDataSource::canBatchBuyMiguChapters(qint64 chapterID) {
    // isMiguBook() is false without a book, which makes the dereference after it valid.
    return isMiguBook() && port<PartnerContent>().canBatchBuy(currentBook()->bookID, QString::number(chapterID));
}

void PLVBookReaderDataSource::setUpdatedIsMonthlyBook(bool isMonthly) {
    if (const BookPtr book = currentBook())
        book->setUpdatedIsMonthlyBook(isMonthly);
}

void PLVBookReaderDataSource::setPurchaseResultForChaptersSuccess(const QList<qint64>& chapterIDs) {
    if (const BookPtr book = currentBook()) {
        book->hasCharged = true;
        book->setIsBuyForChaptersAndAutoSave(idTexts(chapterIDs));
    }
}

void PLVBookReaderDataSource::setChaptersReadable(const QList<qint64>& chapterIDs) {
    // A partner keeps its own account of what may be read.
    if (const BookPtr book = currentBook(); book && !book->isMiguBook())
        book->setChaptersReadable(idTexts(chapterIDs));
}

void PLVBookReaderDataSource::downloadChapterAll() {
    if (const BookPtr book = currentBook())
        downloadChapters(book, book->chapterIds());
}

void PLVBookReaderDataSource::downloadChapter(const QList<qint64>& chapterIDs) {
    if (const BookPtr book = currentBook())
        downloadChapters(book, idTexts(chapterIDs));
}

void PLVBookReaderDataSource::preLoadChapterContentByChapterIndex(qint64 index, bool, bool) {
    // The neighbours are found by index, which needs a usable catalogue. The two unnamed flags
    // have no effect.
    if (!hasOfflineCatalog())
        return;

    const ChapterItemPtr partnerChapter = isMiguBook() ? chapterByIndex(index) : nullptr;
    // A partner chapter that is still to be paid stops the preloading around it. Other books go on
    // regardless, since their unpaid chapters go to the preview cache.
    if (!partnerChapter || !partnerChapter->shouldUserPay)
        preloadChaptersAround(currentBook(), index);
}

void PLVBookReaderDataSource::asyncLoadChapter(qint64 chapterID, bool errDeal, ChapterCompletion completion) {
    const ChapterQuery query{currentBook(), content().openingNumber(), chapterID, errDeal, std::move(completion)};
    if (!query.book)
        return complete(query.completion, nullptr);
    // The server comes first only when the book is due for an update and has no usable catalogue.
    // Once an opening has fallen back, hasUsableCatalog() is true for it, so its later chapters
    // use the stored catalogue without waiting for another failed request.
    if (query.book->shouldUpdateCatalog() && !hasUsableCatalog(*query.book))
        return fetchCatalog(query, true);

    content().loadChapterlistForBook(query.book, processOwner(), [this, query](bool isLoaded) {
        // A chapter that the stored catalogue lacks may well be in the server's.
        if (const ChapterItemPtr chapter = isLoaded ? resolveChapter(*query.book, query.chapterID, false) : nullptr)
            complete(query.completion, chapter);
        else
            fetchCatalog(query, false);
    });
}

// `mayFallBack` is false when the stored catalogue has already been tried. A failure is then
// answered at once, with whatever resolveChapter() can still find.
void PLVBookReaderDataSource::fetchCatalog(const ChapterQuery& query, bool mayFallBack) {
    // The chapter is resolved when the answer is due and not before, so it comes from the
    // catalogue that has just arrived. It is looked up in the query's book, which may no longer be
    // the current one.
    const auto answer = [this, query] {
        complete(query.completion, resolveChapter(*query.book, query.chapterID, query.errDeal));
    };
    const auto fetched = [this, query, mayFallBack, answer](bool succeeded) {
        if (succeeded || !mayFallBack)
            return answer();

        // A book marked for an update does not call its stored catalogue usable, but it serves for this opening.
        content().loadChapterlistForBook(query.book, processOwner(), [this, query, answer](bool) {
            // Set before answer(), because resolveChapter() asks hasUsableCatalog() before it
            // falls back on the first chapter. If the query began in opening 7 and the reader has
            // since moved on to 8, the field is left alone, so a slow reply cannot make a later
            // opening accept an old catalogue. The caller is answered either way.
            if (!query.book->catalog().isEmpty() && query.opening == content().openingNumber())
                m_fallbackOpening = query.opening;
            answer();
        });
    };

    const BookPtr& book = query.book;
    if (book->isMiguBook())
        fetchPartnerBook(book, fetched);
    else
        content().fetchAndSaveCatalogByBookModel(book, incrementalChapterNumber(*book), book->anyUpTime, processOwner(),
                                                 fetched);
}

void PLVBookReaderDataSource::chapterContent(qint64 chapterID, ContentCompletion completion) {
    // A missing book or chapter is answered with empty content, which counts as a failure, so the
    // reader is not left waiting.
    const BookPtr book = currentBook();
    if (const auto chapter = book ? book->getChapterModelByID(chapterID) : std::nullopt)
        content().getChapterContentByChapterModel(*chapter, book, processOwner(), std::move(completion));
    else
        complete(completion, ChapterContent{});
}

void PLVBookReaderDataSource::asyncUpdateBookAndChapterData(BookUpdateCompletion completion) {
    const BookPtr book = currentBook();
    if (!book)
        return complete(completion, BookNotices());
    // A partner book is not refreshed here; only its pending notices are offered.
    if (book->isMiguBook())
        return offerNotices(*book, completion);

    // The zeros request the whole catalogue. The reply updates the book that was current at the
    // call, even if another is open by then, and a failed fetch still offers the notices that the
    // book has as it stands.
    content().fetchCatalogByBookID(book->bookID, 0, 0, processOwner(), [book, completion](const BookPtr& fetched) {
        if (fetched)
            book->updateBookAndChapterData(*fetched, true);
        offerNotices(*book, completion);
    });
}

void PLVBookReaderDataSource::downloadBook(PLVDownloadItemDelegate* view, BookDownloadHandlers handlers) {
    downloadWholeBook(currentBook(), view, handlers);
}

bool PLVBookReaderDataSource::saveReadingRecord(qint64 chapterID, const QString& chapterName, float progress,
                                                qint64 bookmarkOffset, qint64 bookmarkType) {
    const ReadingInfoPtr record = currentRecord();
    if (!record)
        return false;

    // Despite its name, this field receives the chapter's id.
    record->currentChapterIndex = chapterID;
    record->currentChapterName = chapterName;
    record->currentChapterOffset = bookmarkOffset;
    record->currentOffsetType = bookmarkType;
    record->readingProgress = progress;
    record->readTime = Clock::secondsSinceEpoch();
    // True says that there was a record to update. Only the object in memory has changed; this
    // method does not call save(), as saveReadingInfoCatologOrder() does.
    return true;
}

bool PLVBookReaderDataSource::getReadingInfoCatalogOrder() {
    const ReadingInfoPtr record = currentRecord();
    // Ascending is the default, both without a record and for a book that is not on the shelf.
    return !record || !shelf().isBookExist(currentBook()) || record->isAscending;
}

void PLVBookReaderDataSource::saveReadingInfoCatologOrder(bool ascending) {
    const BookPtr book = currentBook();
    // The order is read back only for a book on the shelf, so the book is added first. If that
    // fails, the check below leaves the record alone.
    if (book && !shelf().isBookExist(book))
        shelf().addBookFromBookStoreWithModel(book);

    const ReadingInfoPtr record = currentRecord();
    if (record && shelf().isBookExist(book)) {
        record->isAscending = ascending;
        record->save();
    }
}

qint64 PLVBookReaderDataSource::updateAutoBuyCount(AutoBuyChange change) {
    const ReadingInfoPtr record = currentRecord();
    // Without a book the full allowance is reported and nothing is counted.
    if (!record)
        return PLVBookReadingInfo::kAutoBuyAllowance;

    // Refill resets the count and CountOne takes one off before it is returned, so 3 becomes 2.
    // Any other change only reads it.
    if (change == AutoBuyChange::Refill)
        record->autoBuyCount = PLVBookReadingInfo::kAutoBuyAllowance;
    else if (change == AutoBuyChange::CountOne)
        --record->autoBuyCount;
    return record->autoBuyCount;
}

bool PLVBookReaderDataSource::setCoverImageForImageView(ImageView* view) {
    const BookPtr book = currentBook();
    // False means that there is no view or no book; it does not say whether a real cover was
    // found.
    if (!view || !book)
        return false;

    showBookCover(*book, *view);
    return true;
}

} // namespace pelio
