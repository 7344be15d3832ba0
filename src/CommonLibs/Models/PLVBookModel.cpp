/*
 * Decides what a book charges for and what may be read, holds its catalogue and merges freshly
 * fetched models into it. Fetched data enters through updateDataWithNewChapterList, which leaves
 * saving to the caller, or through updateBookAndChapterData, which also stores what changed; both
 * copy the book's own fields with takeServerFields. The book record goes to the bookmark manager
 * and the chapters to the ChapterListStore port, so a change to both needs two calls. The charging
 * rules combine payMode and isBuy with the edition, and partner books take a separate branch.
 */
#include "CommonLibs/Models/PLVBookModel.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Models/Digest.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"

#include <QDir>
#include <QFileInfo>

namespace pelio {
namespace {

constexpr int kSoldInBatches = 3; // a disType

bool isChargedEdition() {
    return PLVAppInfoManager::sharedInstance().isChargedAppVer();
}

// Takes over what differs in the chapters that both catalogues hold, and gives those chapters.
QList<PLVChapterModel> takeChangedChapters(BookCatalog& own, const BookCatalog& fetched) {
    QList<PLVChapterModel> changed;
    for (PLVChapterModel chapter : fetched.entries()) {
        const std::optional<PLVChapterModel> known = own.entry(chapter.chapterId);
        if (!known || known->isVolume())
            continue;
        // The place in the catalogue and the first-in-volume mark are our own. Copying them over
        // before the comparison keeps a fetched part, whose numbering may start elsewhere, from
        // making each chapter look changed.
        chapter.chapterIndex = known->chapterIndex;
        chapter.catalogIndex = known->catalogIndex;
        chapter.setFirstChildInVol(known->isFirstChildInVol());
        if (chapter != *known) {
            own.add(chapter);
            changed.append(std::move(chapter));
        }
    }
    return changed;
}

} // namespace

BookPtr PLVBookModel::recommendBookPlaceholder() {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = kRecommendPlaceholderID;
    book->bookName = localized("StringBookShelfRecommendBook");
    book->bookSource = BookSource::Local;
    book->displayType = kRecommendPlaceholder;
    book->m_offlineStatus = OfflineStatus::WholeStored;
    // Comes after the id is set, because the digest covers it.
    book->doVerification(true);
    return book;
}

QString PLVBookModel::bookStateString(BookState state) {
    if (state == BookState::Serializing)
        return localized("StringBookShelfSerializeBook");
    return state == BookState::Finished ? localized("StringBookShelfFinishBook") : QString();
}

QString PLVBookModel::localBookExtension() const {
    return isLocalBook() ? QFileInfo(bookID).suffix().toUpper() : QString();
}

bool PLVBookModel::canRead() const {
    if (isMiguBook() && !PLVAppInfoManager::sharedInstance().enableMiguBook())
        return false;
    return bookOpts.testFlag(BookOption::Readable) && !bookOpts.testFlag(BookOption::Hidden);
}

// The partner sells its books itself, whatever this edition charges and whatever our records say was bought.
bool PLVBookModel::shouldCharge() const {
    // The order of the enumerators matters here: LimitedFree (-1) and Free (0) are not above Free,
    // while WholeBook (1) and ByChapter (3) are.
    if (isMiguBook())
        return payMode > PayMode::Free;
    return payMode > PayMode::Free && !isBuy && isChargedEdition();
}

bool PLVBookModel::isPayByChapter() const {
    if (isMiguBook())
        return payMode == PayMode::ByChapter;
    return payMode == PayMode::ByChapter && isChargedEdition();
}

bool PLVBookModel::supportBatchBuy() const {
    return disType == kSoldInBatches && isPayByChapter();
}

bool PLVBookModel::supportMonthlyBuy() const {
    return bookOpts.testFlag(BookOption::Monthly) && PLVAppInfoManager::sharedInstance().supportMonthly();
}

bool PLVBookModel::isLimitedFreeAndNotBuyWholeBook() const {
    return payMode == PayMode::LimitedFree && !isBuy && isChargedEdition();
}

bool PLVBookModel::isMonthlyFreeForCurUser() const {
    // Our membership never pays for what the partner sells.
    if (isMiguBook())
        return false;
    return bookOpts.testFlag(BookOption::Monthly) && isChargedEdition() &&
           PLVUserManager::sharedInstance().isMonthlyUser();
}

void PLVBookModel::setUpdatedIsMonthlyBook(bool isMonthly) {
    if (!isChargedEdition() || bookOpts.testFlag(BookOption::Monthly) == isMonthly)
        return;
    bookOpts.setFlag(BookOption::Monthly, isMonthly);
    updateClientOptions();
    asyncSave();
}

void PLVBookModel::setIsBuyForChaptersAndAutoSave(const QStringList& boughtIds) {
    // Free and limited-free books have no purchase to record.
    if (payMode != PayMode::WholeBook && payMode != PayMode::ByChapter)
        return;
    if (payMode == PayMode::WholeBook)
        isBuy = true;

    QList<PLVChapterModel> changed;
    // A purchase of the whole book ignores the given ids and takes the chapters of the loaded
    // catalogue.
    const QStringList ids = payMode == PayMode::WholeBook ? chapterIds() : boughtIds;
    for (const QString& id : ids) {
        std::optional<PLVChapterModel> chapter = m_catalog.entry(id);
        if (chapter && !chapter->isBuy) {
            // The chapter is a copy, so add() has to write it back; it finds the id known and
            // keeps the chapter's indexes. Ids that the catalogue lacks and chapters already
            // bought are passed over.
            chapter->setChapterIsBuy();
            m_catalog.add(*chapter);
            changed.append(std::move(*chapter));
        }
    }

    // The stored chapters of a catalogue that is not loaded still say "not bought".
    if (m_catalog.isEmpty())
        updateStatus = UpdateStatus::FetchWhole;
    // Saved even when no chapter changed, since isBuy or updateStatus may have.
    save();
    if (!changed.isEmpty())
        port<ChapterListStore>().storeChangedChapters(changed, *this);
}

void PLVBookModel::setChaptersReadable(const QStringList& chapterIds) {
    for (const QString& id : chapterIds) {
        std::optional<PLVChapterModel> chapter = m_catalog.entry(id);
        if (chapter && !chapter->isBuy) {
            chapter->setChapterIsBuy();
            m_catalog.add(std::move(*chapter));
        }
    }
}

bool PLVBookModel::isDownloading() const {
    return m_offlineStatus == OfflineStatus::WholeDownloading || m_offlineStatus == OfflineStatus::PreviewDownloading;
}

bool PLVBookModel::isAllCandidateOffline() const {
    // A stored preview is enough where the preview is what the user is entitled to: in a charged
    // book not yet bought, or a limited-free one in a charging edition. The second case needs its
    // own test, because shouldCharge() is false for LimitedFree.
    if (m_offlineStatus != OfflineStatus::PreviewStored)
        return isAllOffline();
    return shouldCharge() || (payMode == PayMode::LimitedFree && isChargedEdition());
}

void PLVBookModel::updateOfflineStatusForDownload() {
    if (m_offlineStatus == OfflineStatus::WholeDownloading)
        m_offlineStatus = OfflineStatus::WholeStored;
    else if (m_offlineStatus == OfflineStatus::PreviewDownloading)
        m_offlineStatus = OfflineStatus::PreviewStored;
    // Posted whatever the status was; outside the two downloading states it is left as it stood.
    kBookModelOfflineStatus.post(QString(bookID));
}

void PLVBookModel::setCatalog(BookCatalog catalog) {
    m_catalog = std::move(catalog);
    // Whether volumes are hidden depends on how many the new catalogue has.
    updateClientOptions();
}

void PLVBookModel::addChapterModel(PLVChapterModel chapter) {
    // Entries take this book's id, whatever they came with. The volume option is not recomputed
    // here, so code that adds entries one by one calls updateClientOptions() after the last, as
    // fromJsonData does.
    chapter.bookID = bookID;
    m_catalog.add(std::move(chapter));
}

QStringList PLVBookModel::getChapterIDs() const {
    QStringList ids;
    ids.reserve(m_catalog.entries().size());
    for (const PLVChapterModel& entry : m_catalog.entries())
        ids.append(entry.chapterId);
    return ids;
}

qint64 PLVBookModel::chapterCount() const {
    return chapterIds().isEmpty() ? chapterNumber : chapterIds().size();
}

qint64 PLVBookModel::catalogItemCount() const {
    return hideVolumeInCatalog() ? chapterIds().size() : m_catalog.entries().size();
}

bool PLVBookModel::shouldUpdateCatalog() const {
    // A partner book's catalogue is fetched again until our server's information about the book has been taken over.
    if (isMiguBook() && !infoVerify)
        return true;
    return updateStatus == UpdateStatus::NewChapters || updateStatus == UpdateStatus::FetchWhole;
}

bool PLVBookModel::hasOfflineCatalog() const {
    // Chapters have to be loaded; a catalogue of headings alone does not count.
    return !chapterIds().isEmpty() && !shouldUpdateCatalog();
}

std::optional<PLVChapterModel> PLVBookModel::getChapterModelByID(qint64 chapterId) const {
    return m_catalog.entry(QString::number(chapterId));
}

std::optional<PLVChapterModel> PLVBookModel::getChapterModelByIndex(qint64 chapterIndex) const {
    return m_catalog.chapterAt(chapterIndex);
}

std::optional<PLVChapterModel> PLVBookModel::getChapterModelByCatalogIndex(qint64 row, bool ascending) const {
    const qint64 count = catalogItemCount();
    if (row < 0 || row >= count)
        return std::nullopt;
    // With 5 rows in descending order, row 0 gives index 4 and row 4 gives index 0. While volumes
    // are hidden the index counts chapters, otherwise it counts all entries, matching what
    // catalogItemCount() counted.
    const qint64 index = ascending ? row : count - 1 - row;
    if (hideVolumeInCatalog())
        return m_catalog.chapterAt(index);
    return m_catalog.entries()[index];
}

void PLVBookModel::takeServerFields(const PLVBookModel& fetched) {
    // The loaded image belongs to the old address. This has to precede the assignment of coverUrl,
    // after which the two would compare equal.
    if (coverUrl != fetched.coverUrl)
        coverImage = {};
    // Without a name the book would drop off the shelf.
    if (!fetched.bookName.isEmpty())
        bookName = fetched.bookName;
    // Fields not copied here, such as hasCharged, externalBid, infoVerify and the offline status,
    // keep this book's own values.
    bookAuthor = fetched.bookAuthor;
    coverUrl = fetched.coverUrl;
    wordCount = fetched.wordCount;
    chapterNumber = fetched.chapterNumber;
    bookState = fetched.bookState;
    bookOpts = fetched.bookOpts;
    payMode = fetched.payMode;
    disType = fetched.disType;
    anyUpTime = fetched.anyUpTime;
    lastInsTime = fetched.lastInsTime;
    contentUrlBase = fetched.contentUrlBase;
    contentSeal = fetched.contentSeal;
    isBuy = fetched.isBuy;
    // Code that needs the old updateStatus has to read it before calling this method.
    updateStatus = UpdateStatus::Current;
    badgeNumber = 0;
}

void PLVBookModel::updateDataWithNewChapterList(const PLVBookModel& fetched, bool isIncremental) {
    takeServerFields(fetched);
    // An incremental reply needs something to add to; with no catalogue loaded, the fetched one is
    // taken as it is.
    if (isIncremental && !m_catalog.isEmpty())
        m_catalog.extend(fetched.m_catalog);
    else
        m_catalog = fetched.m_catalog;
    updateClientOptions();
    // The options, pay mode and purchase may just have changed, and the digest covers them.
    doVerification(true);
}

void PLVBookModel::updateBookAndChapterData(const PLVBookModel& fetched, bool allUpdate) {
    const QJsonObject before = toDBJson();
    // Worked out before takeServerFields, which overwrites the compared fields and sets
    // updateStatus to Current. For example, 100 announced chapters here against 103 fetched make
    // the catalogue stale; after the copy both would say 103.
    const bool isCatalogStale = m_catalog.isEmpty() || shouldUpdateCatalog() || bookState != fetched.bookState ||
                                chapterNumber != fetched.chapterNumber || anyUpTime != fetched.anyUpTime ||
                                lastInsTime != fetched.lastInsTime;
    // The flag records the change itself, so it too needs the old options.
    if (bookOpts.testFlag(BookOption::Monthly) != fetched.bookOpts.testFlag(BookOption::Monthly))
        clientOpts.setFlag(BookClientOption::MonthlyChanged);
    takeServerFields(fetched);

    // Replacing the catalogue takes both allUpdate and a stale catalogue. Otherwise the chapters
    // held by both sides are refreshed in place, and those that just the fetched model holds are
    // not added.
    if (allUpdate && isCatalogStale) {
        setCatalog(fetched.m_catalog);
        port<ChapterListStore>().storeChapterList(*this);
    } else if (const auto changed = takeChangedChapters(m_catalog, fetched.m_catalog); !changed.isEmpty()) {
        port<ChapterListStore>().storeChangedChapters(changed, *this);
    }
    // The stored form is compared, so a change to something outside it, such as coverImage, causes
    // no save. Chapters are not part of it either; they went to the port above.
    if (toDBJson() != before)
        asyncSave();
}

void PLVBookModel::updateClientOptions() {
    // One volume with 20 chapters shows 20 rows, while two volumes with 20 chapters show 22,
    // headings included.
    clientOpts.setFlag(BookClientOption::HideVolumes, m_catalog.volumeCount() <= 1);
}

QString PLVBookModel::digest() const {
    // A partner book's price and purchases are the partner's, not ours to guard.
    if (isMiguBook())
        return verificationDigest({bookID, QString::number(bookOpts.toInt())});
    // A bought book "77" that is readable and monthly (4 + 8) and sold whole gives the fields 77,
    // 12, 1 and 1. Changing the order or spelling of the fields makes the digests already stored
    // stop fitting.
    return verificationDigest(
        {bookID, QString::number(bookOpts.toInt()), QString::number(static_cast<int>(payMode)), isBuy ? "1" : "0"});
}

bool PLVBookModel::doVerification(bool renew) {
    if (renew)
        verification = digest();
    return renew || verification == digest();
}

void PLVBookModel::prepareBookDir() const {
    const QString directory = PLVFileManager::sharedInstance().getChaptersDirByBookID(bookID);
    // mkpath also makes missing parent directories and succeeds when the directory exists, so this
    // may be called repeatedly.
    if (!isLocalBook() && !directory.isEmpty())
        QDir().mkpath(directory);
}

void PLVBookModel::save() {
    PLVBookMarkDataManager::sharedInstance().store(*this, PLVBookMarkDataManager::When::Now);
}

void PLVBookModel::asyncSave() {
    PLVBookMarkDataManager::sharedInstance().store(*this, PLVBookMarkDataManager::When::Later);
}

} // namespace pelio
