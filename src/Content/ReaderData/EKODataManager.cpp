/*
 * Passes the reading screen's requests to a content source and a record sink, which are held
 * weakly and so are looked up again for each call. openSource() and openSink() give null while
 * readingBook is empty, and the caller then gets a neutral answer. Asynchronous answers are
 * checked against curBookTag and their owner, and what the source has learned is copied into
 * readingBook before the screen hears of it. Emptying readingBook stops the forwarding, but a
 * changed tag is what drops answers still under way.
 */
#include "Content/ReaderData/EKODataManager.h"

#include <QPointer>

namespace pelio {

// The hub is never deleted, so the callbacks that capture `this` cannot outlive it, not even while
// static objects are destroyed at exit.
EKODataManager& EKODataManager::sharedInstance() {
    static auto* hub = new EKODataManager;
    return *hub;
}

void EKODataManager::clear() {
    readingBook.reset();
    readingChapter.reset();
    readingProgress.reset();
}

// A source that does not know the options gives an empty set here, whereas renewBookOptions()
// keeps the old ones. With Partner (0x100) set in readingBook and no answer from the source, this
// returns 0 and readingBook still has 0x100.
EKOBookOptions EKODataManager::getBookOptions() const {
    auto* source = openSource();
    return source ? source->getBookOptions().value_or(EKOBookOptions()) : EKOBookOptions();
}

qint64 EKODataManager::getChapterCount() const {
    auto* source = openSource();
    return source ? source->getChapterCount().value_or(0) : 0;
}

ChapterItemPtr EKODataManager::chapterByID(qint64 chapterID) const {
    auto* source = openSource();
    return source ? source->chapterByID(chapterID) : nullptr;
}

ChapterItemPtr EKODataManager::chapterByIndex(qint64 index) const {
    auto* source = openSource();
    return source ? source->chapterByIndex(index) : nullptr;
}

ChapterItemPtr EKODataManager::noCacheChapterByIndex(qint64 index) const {
    auto* source = openSource();
    return source ? source->noCacheChapterByIndex(index) : nullptr;
}

ChapterItemPtr EKODataManager::nextChapter(qint64 chapterID) const {
    auto* source = openSource();
    return source ? source->nextChapter(chapterID) : nullptr;
}

ChapterItemPtr EKODataManager::previousChapter(qint64 chapterID) const {
    auto* source = openSource();
    return source ? source->previousChapter(chapterID) : nullptr;
}

qint64 EKODataManager::getCatalogItemCount() const {
    auto* source = openSource();
    return source ? source->getCatalogItemCount() : 0;
}

std::optional<EKOCatalogItem> EKODataManager::getCatalogItemByIndex(qint64 row) const {
    auto* source = openSource();
    return source ? source->getCatalogItemByIndex(row) : std::nullopt;
}

bool EKODataManager::hasOfflineCatalog() const {
    auto* source = openSource();
    return source && source->hasOfflineCatalog();
}

// The fallback is -1 because 0 is a valid page index.
qint64 EKODataManager::getPageIndexForChapter(qint64 chapterIndex, const QString& uri) const {
    auto* source = openSource();
    return source ? source->getPageIndexForChapter(chapterIndex, uri) : -1;
}

bool EKODataManager::isBookReadable() const {
    auto* source = openSource();
    return source && source->isBookReadable();
}

bool EKODataManager::isBookAllOffline() const {
    auto* source = openSource();
    return source && source->isBookAllOffline();
}

bool EKODataManager::isOfflineChapter(qint64 chapterID) const {
    auto* source = openSource();
    return source && source->isOfflineChapter(chapterID);
}

bool EKODataManager::isOfflineChapterIncludeProbation(qint64 chapterID) const {
    auto* source = openSource();
    return source && source->isOfflineChapterIncludeProbation(chapterID);
}

// Uses dataSource() instead of openSource(), so it also works while readingBook is null, for
// example after clear().
bool EKODataManager::setNewBookModel(const BookItemPtr& book) {
    auto* source = dataSource();
    return source && source->setNewBookModel(book);
}

bool EKODataManager::isChargedAppVer() const {
    auto* source = dataSource();
    return source && source->isChargedAppVer();
}

bool EKODataManager::isMiguBook() const {
    auto* source = dataSource();
    return source && source->isMiguBook();
}

bool EKODataManager::canBatchBuyMiguChapters(qint64 chapterID) const {
    auto* source = dataSource();
    return source && source->canBatchBuyMiguChapters(chapterID);
}

EKOChapterPurchaseInfo EKODataManager::getChapterPurchaseInfo(qint64 chapterID) const {
    auto* source = openSource();
    return source ? source->getChapterPurchaseInfo(chapterID) : EKOChapterPurchaseInfo();
}

// A non-null openSource() implies that readingBook is set, so it is dereferenced without a check
// of its own.
void EKODataManager::renewBookOptions() {
    if (auto* source = openSource())
        readingBook->options = source->getBookOptions().value_or(readingBook->options);
}

void EKODataManager::setUpdatedIsMonthlyBook(bool isMonthly) {
    if (auto* source = openSource())
        source->setUpdatedIsMonthlyBook(isMonthly);
    // Must follow the call to the source, because the options are read back from there.
    renewBookOptions();
}

void EKODataManager::setPurchaseResultForChaptersSuccess(const QList<qint64>& chapterIDs) {
    if (auto* source = openSource())
        source->setPurchaseResultForChaptersSuccess(chapterIDs);
    // The chapter on screen may be another object than the one the source changes, so its flag is
    // cleared here as well, even when there is no source. With ids {7, 8} and chapter 7 open,
    // chapter 7 is unlocked here and chapter 8 is left to the source.
    if (readingChapter && chapterIDs.contains(readingChapter->chapterID))
        readingChapter->shouldUserPay = false;
}

void EKODataManager::setChaptersReadable(const QList<qint64>& chapterIDs) {
    if (auto* source = openSource())
        source->setChaptersReadable(chapterIDs);
    if (readingChapter && chapterIDs.contains(readingChapter->chapterID))
        readingChapter->shouldUserPay = false;
}

// isBookReadable() is true only with an open book and a live source, which is why the pointer is
// used unchecked in this method and the two after it.
void EKODataManager::downloadChapterAll() {
    if (isBookReadable())
        openSource()->downloadChapterAll();
}

void EKODataManager::downloadChapter(const QList<qint64>& chapterIDs) {
    if (isBookReadable())
        openSource()->downloadChapter(chapterIDs);
}

void EKODataManager::preLoadChapterContentByChapterIndex(qint64 index, bool forward, bool backward) {
    if (isBookReadable())
        openSource()->preLoadChapterContentByChapterIndex(index, forward, backward);
}

template <class... Arguments>
std::function<void(Arguments...)> EKODataManager::guarded(const QObject* owner,
                                                          std::function<void(Arguments...)> completion) {
    // The tag is copied now and compared when the answer comes: a request made under tag 5 is
    // dropped once the tag is 6. QPointer turns null when the owner is destroyed. An owner that
    // was null from the start has the same effect, so a caller without an owner never gets an
    // answer through this wrapper.
    return [this, tag = curBookTag, owner = QPointer(owner), completion](Arguments... arguments) {
        if (tag == curBookTag && owner)
            complete(completion, arguments...);
    };
}

// The failure path skips the owner check and answers before the call returns, so the caller must
// be ready for its completion to run at once.
void EKODataManager::asynLoadChapterContent(qint64 chapterID, const QObject* owner, ContentCompletion completion) {
    if (auto* source = openSource())
        source->chapterContent(chapterID, guarded(owner, std::move(completion)));
    else
        complete(completion, ChapterContent{});
}

void EKODataManager::asyncLoadChapter(qint64 chapterID, bool errDeal, const QObject* owner,
                                      ChapterCompletion completion) {
    auto* source = openSource();
    if (!source)
        return complete(completion, nullptr);

    // The owner check covers just the caller's answer. The renewal below depends on the tag alone,
    // so readingBook is brought up to date even if the owner has gone meanwhile.
    const auto answer = guarded(owner, std::move(completion));
    source->asyncLoadChapter(chapterID, errDeal, [this, tag = curBookTag, answer](const ChapterItemPtr& chapter) {
        // The book may have been closed or the source destroyed since the request, so openSource()
        // is asked again before readingBook is touched.
        if (tag == curBookTag && openSource()) {
            renewBookOptions();
            readingBook->chapterCount = openSource()->getChapterCount().value_or(readingBook->chapterCount);
        }
        // Comes last, so that the completion already sees the new options and chapter count. The
        // chapter may be null, and the renewal has happened in that case too.
        answer(chapter);
    });
}

void EKODataManager::asyncUpdateBookAndChapterData(const QObject* owner, BookUpdateCompletion completion) {
    auto* source = openSource();
    if (!source)
        return;

    // guarded() does not fit here, since it wraps completions that return nothing and the source
    // needs to know which notices were shown.
    source->asyncUpdateBookAndChapterData(
        [this, tag = curBookTag, owner = QPointer(owner), completion](BookNotices due) {
            // An empty set says that nothing was shown. If both notices (0x1 and 0x2) are due and
            // the tag has changed or the owner is gone, the source gets 0 and not 0x3.
            if (tag != curBookTag)
                return BookNotices();
            renewBookOptions();
            return owner && completion ? completion(due) : BookNotices();
        });
}

void EKODataManager::downloadBook(PLVDownloadItemDelegate* view, const QObject* owner, BookDownloadHandlers handlers) {
    if (auto* source = openSource()) {
        // Each handler is wrapped on its own, so an owner that disappears midway misses the later
        // ones. The wrappers are never empty, so the source cannot tell from them which handlers
        // the caller left out.
        source->downloadBook(view, {guarded(owner, handlers.started), guarded(owner, handlers.completion),
                                    guarded(owner, handlers.addedToShelf)});
    } else {
        // Without a source, `completion` alone is told; `started` and `addedToShelf` stay silent.
        complete(handlers.completion, false);
    }
}

bool EKODataManager::saveReadingRecord(qint64 chapterID, const QString& chapterName, float progress,
                                       qint64 bookmarkOffset, qint64 bookmarkType) {
    auto* sink = openSink();
    return sink && sink->saveReadingRecord(chapterID, chapterName, progress, bookmarkOffset, bookmarkType);
}

// Without a sink the answer is true, for ascending, which matches the interface's default body.
bool EKODataManager::getReadingInfoCatalogOrder() const {
    auto* sink = openSink();
    return !sink || sink->getReadingInfoCatalogOrder();
}

void EKODataManager::saveReadingInfoCatologOrder(bool ascending) {
    if (auto* sink = openSink())
        sink->saveReadingInfoCatologOrder(ascending);
}

// The 0 given without a sink reads as no automatic purchases left.
qint64 EKODataManager::updateAutoBuyCount(AutoBuyChange change) {
    auto* sink = openSink();
    return sink ? sink->updateAutoBuyCount(change) : 0;
}

bool EKODataManager::setCoverImageForImageView(ImageView* view) {
    auto* sink = openSink();
    return sink && sink->setCoverImageForImageView(view);
}

} // namespace pelio
