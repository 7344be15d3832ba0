#include "CommonLibs/Statistics/PLVUserStatisticManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/BookBindings.h"
#include "CommonLibs/Statistics/StatLogUploader.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Queues.h"

#include <QCoreApplication>
#include <QThread>

namespace pelio {
namespace {

constexpr qsizetype kWriteBufferCount = 5;
// Long enough for every screen to have ended its page view.
constexpr Duration kBackgroundFlushDelay = 4s;

void insertIfAny(QJsonObject& record, const QString& key, const QString& value) {
    if (!value.isEmpty())
        record.insert(key, value);
}

// The values are encoded twice: once for themselves, once with the whole text.
QString encodedExtras(const StatExtras& extras) {
    QStringList entries;
    for (auto extra = extras.begin(); extra != extras.end(); ++extra)
        entries.append(extra.key() + '^' + urlEncoded(extra.value()));
    return urlEncoded(entries.join('&'));
}

QJsonObject makeRecord(const QString& type, const QString& page) {
    const PLVUserManager& users = PLVUserManager::sharedInstance();
    QJsonObject record{{"type", type},
                       {"pg", page},
                       {"utype", users.userType()},
                       {"net", PLVNetWorkManager::currentNetworkString()},
                       {"ses", ""},
                       {"enc", ""},
                       {"ext", ""}};
    insertIfAny(record, "ui", users.userId());
    return record;
}

QJsonObject makeClickRecord(const QString& click, const QString& page, const StatExtras& extras) {
    const qint64 now = Clock::secondsSinceEpoch();
    QJsonObject record = makeRecord("click", page);
    record["ck_rg"] = click;
    record["tm"] = now;
    record["time"] = now;
    record["ext"] = encodedExtras(extras);
    return record;
}

} // namespace

PLVUserStatisticManager& PLVUserStatisticManager::sharedInstance() {
    static PLVUserStatisticManager* const manager = new PLVUserStatisticManager;
    return *manager;
}

PLVUserStatisticManager::PLVUserStatisticManager()
    : m_log(std::make_unique<StatLogUploader>()),
      m_bindings(std::make_unique<BookBindings>(PLVFileManager::sharedInstance().getBookBindingRIDFile())) {
    // The first report may come from a worker, and the life cycle is heard on the main thread.
    if (QThread* const main = QCoreApplication::instance()->thread(); thread() != main) {
        moveToThread(main);
        m_log->moveToThread(main);
    }
    LifeCycle::kDidEnterBackground.observe(this, [this] { responseAppDidEnterBackground(); });
    LifeCycle::kWillTerminate.observe(this, [this] {
        writeCachedInfoToLogFile();
        saveBookBindRidData();
    });
}

PLVUserStatisticManager::~PLVUserStatisticManager() = default;

void PLVUserStatisticManager::beginLogPageView(const QString& page) {
    if (page.isEmpty())
        return;
    const std::lock_guard lock(m_pagesLock);
    m_pageBeginTimes.insert(page, Clock::secondsSinceEpoch());
}

void PLVUserStatisticManager::endLogPageView(const QString& page) {
    std::optional<qint64> begin;
    {
        // Taken out at once, so that two ends of one page view record it once.
        const std::lock_guard lock(m_pagesLock);
        if (m_pageBeginTimes.contains(page))
            begin = m_pageBeginTimes.take(page);
    }
    if (begin)
        recordPageView(page, *begin, Clock::secondsSinceEpoch());
}

void PLVUserStatisticManager::logPageView(const QString& page, qint64 beginTimestamp, qint64 endTimestamp) {
    if (page.isEmpty())
        return;
    {
        const std::lock_guard lock(m_pagesLock);
        m_pageBeginTimes.remove(page);
    }
    recordPageView(page, beginTimestamp, endTimestamp);
}

void PLVUserStatisticManager::recordPageView(const QString& page, qint64 beginTimestamp, qint64 endTimestamp) {
    QJsonObject record = makeRecord("pv", page);
    record["st_tm"] = beginTimestamp;
    record["en_tm"] = endTimestamp;
    record["ref"] = "";
    appendStatInfo(record);
}

void PLVUserStatisticManager::clickCommon(const QString& click, const QString& page, const StatExtras& extras) {
    if (!click.isEmpty() && !page.isEmpty())
        appendStatInfo(makeClickRecord(click, page, extras));
}

void PLVUserStatisticManager::clickReadingBook(const QString& bookID, const QStringList& chapterIds) {
    if (chapterIds.isEmpty())
        return;
    if (!isMainThread()) {
        onMain(this, [this, bookID, chapterIds] { clickReadingBook(bookID, chapterIds); });
        return;
    }
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID);
    if (!book)
        return;

    const StatExtras membership{{"book_monthly", book->supportMonthlyBuy() ? "1" : "0"},
                                {"usr_monthly", PLVUserManager::sharedInstance().isMonthlyUser() ? "1" : "0"}};
    QJsonObject record = makeClickRecord(Stat::Click_ExitReader, Stat::PageView_Reader, membership);
    record["chapters"] = toJsonText(QJsonArray::fromStringList(chapterIds)).remove('[').remove(']');
    record["booktype"] = book->isLocalBook() ? "localBook" : "payBook";
    record["readtype"] = book->isLocalBook() || book->isAllCandidateOffline() ? "local" : "online";
    insertIfAny(record, "bid", book->bookID);
    insertIfAny(record, "author", book->bookAuthor);
    insertIfAny(record, "bkname", book->bookName);
    appendStatInfo(record);
}

void PLVUserStatisticManager::appendStatInfo(const QJsonObject& record) {
    const std::lock_guard lock(m_writeLock);
    m_cachedRecords.append(record);
    if (m_cachedRecords.size() >= kWriteBufferCount)
        m_log->write(std::exchange(m_cachedRecords, {}));
}

void PLVUserStatisticManager::writeCachedInfoToLogFile() {
    const std::lock_guard lock(m_writeLock);
    m_log->write(std::exchange(m_cachedRecords, {}));
}

void PLVUserStatisticManager::sendUserStatLogWithCompletion(std::function<void(bool)> completion) {
    if (isMainThread())
        m_log->sendLogFile(std::move(completion));
    else
        onMain(this, [this, completion = std::move(completion)] { m_log->sendLogFile(completion); });
}

void PLVUserStatisticManager::responseAppDidEnterBackground() {
    saveBookBindRidData();
    after(kBackgroundFlushDelay, this, [this] {
        writeCachedInfoToLogFile();
        m_log->sendLogFile();
    });
}

void PLVUserStatisticManager::cacheBookBinding(const QString& bookID, const QString& rid, const QString& userId) {
    const std::lock_guard lock(m_ridSaveLock);
    m_bindings->cache(bookID, rid, userId);
}

void PLVUserStatisticManager::createBookBinding(const QString& bookID, const QString& userId) {
    const std::lock_guard lock(m_ridSaveLock);
    m_bindings->bind(bookID, userId);
}

void PLVUserStatisticManager::deleteBookBinding(const QString& bookID, const QString& userId) {
    const std::lock_guard lock(m_ridSaveLock);
    m_bindings->unbind(bookID, userId);
}

std::optional<StatExtras> PLVUserStatisticManager::generatePubBindingExtInfo(const QString& bookID,
                                                                             const QString& userId) {
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID);
    if (!book || book->bookName.isEmpty() || book->bookAuthor.isEmpty())
        return std::nullopt;
    std::optional<BookBindings::Sources> sources;
    {
        const std::lock_guard lock(m_ridSaveLock);
        sources = m_bindings->sources(bookID, userId);
    }
    if (!sources)
        return std::nullopt;
    return StatExtras{{"booktype", "pelio"}, {"author", book->bookAuthor}, {"bkname", book->bookName},
                      {"bid", bookID},       {"rid", sources->bound},      {"latestRid", sources->latest}};
}

void PLVUserStatisticManager::saveBookBindRidData() {
    const std::lock_guard lock(m_ridSaveLock);
    m_bindings->save();
}

} // namespace pelio
