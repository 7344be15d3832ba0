/*
 * Serves the partner's books: chapter text, purchase terms, orders, checks for new chapters,
 * chapter uploads and the partner token. A request for a chapter tries the encrypted store first
 * and then the partner, whose reply becomes stored text, purchase terms kept in m_purchaseInfo, or
 * a renewal of the token. The order method reads those terms, so they must have been filed for a
 * chapter before it can be bought. Pending uploads and the time of the last check are kept in the
 * app settings. File reading, writing and the cipher work for the reader run on the background
 * queue, with the results handled back on this object.
 */
#include "Modules/Partner/PLVMiguDataManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Aes.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Content/PartnerContent.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Files.h"
#include "Platform/System/Http.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"

#include <QFile>

#include <QStringDecoder>
#include <cmath>

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr auto kUploadsKey = "savedUploadChapters";
constexpr auto kLastCheckKey = "UpdateCheckMiguStatusDataDate";
constexpr auto kUploadSeparator = "|||";
constexpr qint64 kCheckEveryHours = 2;
constexpr quint64 kUploadBatch = 30;
constexpr int kParallelChecks = 2;
constexpr int kMostBadge = 99;
constexpr Duration kBuyTimeout = 40s;
constexpr qint64 kTokenRefused = 401;
const QString& kMustBuy = PartnerContent::kMustBuyText;

// The stored key is the text of a setting, its bytes padded with zeros to the key size.
QByteArray chapterKey() {
    // The cut comes first so that the padding count below cannot go negative; the result has
    // exactly kKeySize bytes. Chapters sealed under one value of the setting cannot be read under
    // another.
    QByteArray key = appConfig(u"partnerChapterKey"_s).toUtf8().left(Aes::kKeySize);
    key.append(QByteArray(Aes::kKeySize - key.size(), '\0'));
    return key;
}

// Reading and writing share this vector; were one side to change alone, stored chapters would no
// longer open to their text.
const QByteArray kZeroVector(Aes::kBlockSize, '\0');

// Book 12 and chapter 345 give 12_345. The writer and both lookups build their keys here, so they
// agree.
QString infoKey(const QString& bookId, const QString& chapterId) {
    return bookId + u'_' + chapterId;
}

void fetch(const QUrl& url, Duration timeout, const QObject* owner, std::function<void(HttpReply)> done) {
    new HttpExchange({.url = url.toString(QUrl::FullyEncoded), .timeout = timeout}, ownedBy(owner, std::move(done)),
                     const_cast<QObject*>(owner));
}

// Maps a key of the form bookId|||miguBookId to the chapters found missing at the last check. An
// absent setting reads as an empty map.
QVariantMap pendingUploads() {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kUploadsKey).toMap();
}

} // namespace

// Made at the first call and never deleted, so the callbacks that capture `this` stay valid while
// the process runs.
PLVMiguDataManager& PLVMiguDataManager::sharedInstace() {
    static auto* manager = new PLVMiguDataManager;
    return *manager;
}

// The store.

std::optional<QString> PLVMiguDataManager::getContentByBookID(const QString& bookId, const QString& chapterId) {
    // Called on the background queue without an object, so it must not touch the manager's
    // members. No path, no file, a failed decryption, broken UTF-8 and empty text all give
    // nullopt, and the reader's request then goes on as if nothing were stored.
    const QString path = PLVFileManager::sharedInstance().getMiguChapterPathByBookID(bookId, chapterId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto clear = Aes::decrypt256Cbc(chapterKey(), kZeroVector, file.readAll());
    if (!clear)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion happens on assignment to the QString, so hasError() has an answer only after
    // this line.
    QString text = decoder.decode(*clear);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

bool PLVMiguDataManager::isChapterStored(const QString& bookId, const QString& chapterId) {
    const QString path = PLVFileManager::sharedInstance().getMiguChapterPathByBookID(bookId, chapterId);
    // Goes by the file's presence alone and decrypts nothing: a file that getContentByBookID
    // cannot open still counts as stored.
    return !path.isEmpty() && QFile::exists(path);
}

bool PLVMiguDataManager::saveChapter(const QString& text, const QString& path) {
    // Empty text is refused because isChapterStored goes by the file's existence: an empty chapter
    // on disk would pass for a stored one.
    if (text.isEmpty() || path.isEmpty())
        return false;
    const auto sealed = Aes::encrypt256Cbc(chapterKey(), kZeroVector, text.toUtf8());
    return sealed && writeFileAtomically(path, *sealed);
}

// Chapter text.

void PLVMiguDataManager::handleMiguChapter(const PLVChapterModel& chapter, const BookPtr& book,
                                           ContentCompletion completion) {
    // Each path below ends in one call of the completion: with the text, with kMustBuy as the text
    // when the chapter has to be bought or a question answered, or with an empty result on
    // failure.
    if (!book)
        return completion({});
    const QString bookId = book->bookID;
    const QString chapterId = chapter.chapterId;
    Queue::background().run([bookId, chapterId] { return getContentByBookID(bookId, chapterId); }, this,
                            [this, chapter, book, completion](const std::optional<QString>& stored) {
                                // The store is asked before the right to read is checked, so a
                                // kept chapter opens without the network and also when canRead
                                // says no.
                                if (stored)
                                    return completion({.text = *stored, .isStored = true});
                                if (!book->isMiguBook() || !MiguBook::canRead(*book))
                                    return completion({});
                                auto request = PLVMiguCharpterRequest::create(book->externalBid, chapter.chapterId);
                                if (!request) {
                                    // Without a token of this user, one is asked for, for the reader's next try.
                                    if (PLVMiguToken::current().isEmpty())
                                        renewExpiredSession({});
                                    return completion({});
                                }
                                // Remembers the token as it was when the request went out.
                                // renewExpiredSession compares it with the current one, so a late
                                // refusal of an old token starts no further login.
                                const QString tokenUsed = PLVMiguToken::current();
                                reportClickThenEvent(90001, u"ios_clk_smigu_content"_s, u"ios_pv_server_migu"_s);
                                request->startWithCompletionBlockWithSuccess(
                                    this,
                                    [this, chapter, book, completion, tokenUsed](PLVBaseRequest& done) {
                                        auto& page = static_cast<PLVMiguCharpterRequest&>(done);
                                        const auto reply = page.chapterPage();
                                        // A page that is no JSON at all may be the partner's sign-in page; a question
                                        // or a text is taken wherever it came from.
                                        if (!reply) {
                                            if (PLVMiguUtil::checkUserAuthTimeOut(done.response().finalUrl))
                                                renewExpiredSession(tokenUsed);
                                            return completion({});
                                        }
                                        // The reply is either a question to answer or a JSON page.
                                        // The question is filed like purchase terms, where
                                        // purchaseInfoWithBookID finds it for this chapter.
                                        if (const auto* question = std::get_if<PLVMiguVerifyCodeModel>(&*reply)) {
                                            updatePurchaseInfoWithBookID(book->bookID, chapter.chapterId, *question);
                                            return completion({.text = kMustBuy});
                                        }
                                        storeChapterPage(chapter, book, std::get<QJsonObject>(*reply),
                                                         done.response().finalUrl, tokenUsed, completion);
                                    },
                                    [this, completion, tokenUsed](PLVBaseRequest& done) {
                                        reportClickThenEvent(90002, u"ios_clk_smigu_contentfail"_s,
                                                             u"ios_pv_server_migu"_s);
                                        // A sign-in page that answers with an error status is still a sign-in page.
                                        if (PLVMiguUtil::checkUserAuthTimeOut(done.response().finalUrl))
                                            renewExpiredSession(tokenUsed);
                                        completion({});
                                    });
                            });
}

// Sorts a JSON page by the first sign that fits: text, a sign-in address, an order link, a
// recharge message, and last a failure code. The order matters: text is taken even when it came
// from a sign-in address, while orders and recharges are looked for only once a sign-in page is
// ruled out.
void PLVMiguDataManager::storeChapterPage(const PLVChapterModel& chapter, const BookPtr& book, const QJsonObject& page,
                                          const QUrl& finalUrl, const QString& tokenUsed,
                                          ContentCompletion completion) {
    const QString text = page.value("content"_L1).toString();
    if (!text.isEmpty()) {
        const QString path =
            PLVFileManager::sharedInstance().getMiguChapterPathByBookID(book->bookID, chapter.chapterId);
        // The text is handed on once it is kept, so that whoever asks next finds it stored; it is shown even when it
        // could not be kept.
        return Queue::background().run([text, path] { return saveChapter(text, path); }, this,
                                       [text, completion](bool) { completion({.text = text}); });
    }
    if (PLVMiguUtil::checkUserAuthTimeOut(finalUrl)) {
        renewExpiredSession(tokenUsed);
        return completion({});
    }
    // The reader is told to buy even when no terms can be made from the page. Nothing is filed
    // then, and earlier terms for the chapter, if there are any, stay in force.
    if (!page.value("orderUrl"_L1).toString().isEmpty()) {
        if (auto order = PLVMiguPurchaseModel::fromOrderPage(page))
            updatePurchaseInfoWithBookID(book->bookID, chapter.chapterId, *order);
        return completion({.text = kMustBuy});
    }
    // Tests for the key and not its value, so an empty message still marks a recharge page.
    if (page.contains("buyMsg"_L1)) {
        if (auto recharge = PLVMiguPurchaseModel::fromRechargePage(page, book->price))
            updatePurchaseInfoWithBookID(book->bookID, chapter.chapterId, *recharge);
        return completion({.text = kMustBuy});
    }
    reportClickThenEvent(90002, u"ios_clk_smigu_contentfail"_s, u"ios_pv_server_migu"_s);
    // Our server's road says so when it no longer takes the token (a partner token lasts a while only): a new one is
    // asked for, and the reader's next try reads with it.
    if (jsonInteger(page.value("code"_L1)) == kTokenRefused)
        renewExpiredSession(tokenUsed);
    completion({});
}

// Purchase information.

void PLVMiguDataManager::updatePurchaseInfoWithBookID(const QString& bookId, const QString& chapterId,
                                                      PLVMiguPurchaseInfo info) {
    if (bookId.isEmpty() || chapterId.isEmpty())
        return;
    // One visitor serves both alternatives, since the question model binds to a reference to the
    // purchase model. A text such as 10元 is kept as 10书券; the change touches this method's own
    // copy of the terms.
    std::visit(
        [](PLVMiguPurchaseModel& model) {
            // The partner names its own money; here it is spent as book vouchers.
            model.buyTenMsg.replace(u"元"_s, u"书券"_s);
            model.buyTwentyMsg.replace(u"元"_s, u"书券"_s);
        },
        info);
    // Replaces what an earlier page gave for the same chapter, so the lookups see the latest
    // terms.
    m_purchaseInfo.insert(infoKey(bookId, chapterId), std::move(info));
}

std::optional<PLVMiguPurchaseInfo> PLVMiguDataManager::purchaseInfoWithBookID(const QString& bookId,
                                                                              const QString& chapterId) const {
    const auto found = m_purchaseInfo.constFind(infoKey(bookId, chapterId));
    if (bookId.isEmpty() || chapterId.isEmpty() || found == m_purchaseInfo.cend())
        return std::nullopt;
    return *found;
}

// The pointer leads into m_purchaseInfo and holds only until that map changes. Use it at once and
// do not keep it across a request, since a new page or clearAllPurchaseInfos may end it.
const PLVMiguPurchaseModel* PLVMiguDataManager::orderInfo(const QString& bookId, const QString& chapterId) const {
    const auto found = m_purchaseInfo.constFind(infoKey(bookId, chapterId));
    if (bookId.isEmpty() || chapterId.isEmpty() || found == m_purchaseInfo.cend())
        return nullptr;
    return std::visit([](const PLVMiguPurchaseModel& model) { return &model; }, *found);
}

void PLVMiguDataManager::clearAllPurchaseInfos() {
    m_purchaseInfo.clear();
}

// Buying.

void PLVMiguDataManager::staticAutoPurchaseForMiguBook(const QString& bookId, qint64 chapterId, BuyType type,
                                                       std::function<void(int)> completion) {
    // Holds the completion by reference, so it may be used only before this method returns. The
    // network reply further down captures a copy instead.
    const auto answer = [&completion](int code) {
        if (completion)
            completion(code);
    };
    if (bookId.isEmpty() || !PLVNetWorkManager::isReachable())
        return answer(kBuyFailed);

    const PLVMiguPurchaseModel* info = orderInfo(bookId, QString::number(chapterId));
    const QString link = !info                         ? QString()
                         : type == BuyType::Chapter    ? info->orderUrl
                         : type == BuyType::NextTen    ? info->buyTenUrl
                         : type == BuyType::NextTwenty ? info->buyTwentyUrl
                                                       : QString();
    // Without a link the terms decide the answer: if they ask for a recharge the caller gets
    // kMustRecharge, otherwise, or with no terms at all, kBuyFailed. A link that is there is
    // followed without looking at shouldRecharge.
    if (link.isEmpty())
        return answer(info && info->shouldRecharge ? kMustRecharge : kBuyFailed);
    const std::optional<QUrl> url = PLVMiguUtil::partnerLink(link);
    if (!url)
        return answer(kBuyFailed);

    // Indexed by the number of the BuyType, so the entries must keep the order of the enum:
    // chapter, ten, twenty. Any other type has left above, having no link.
    static constexpr const char* kClicks[] = {"ios_clk_mreader_dobuych", "ios_clk_mreader_dobuy10",
                                              "ios_clk_mreader_dobuy20"};
    const QString price = type == BuyType::Chapter   ? info->marketPrice
                          : type == BuyType::NextTen ? info->tenPrice
                                                     : info->twentyPrice;
    reportClick(QString::fromLatin1(kClicks[static_cast<int>(type)]), u"ios_pv_mreader"_s, {{u"bookID"_s, bookId}});
    StatExtras money;
    if (!price.isEmpty())
        money[u"cmoney"_s] = price;
    reportClick(u"ios_clk_mreader_consume_m"_s, u"ios_pv_mreader"_s, money);
    // The amount spent goes along in whole hundredths, rounded so that 0.29 counts 29 and not 28.
    Analytics::event(u"100001"_s, {{u"bookID"_s, bookId}},
                     static_cast<quint64>(std::max<qint64>(0, std::llround(partnerAmount(price) * 100))));

    // Nobody would hear of the order: it is not placed, and no sign-in follows a refusal.
    if (!completion)
        return;
    // Judges the HTTP outcome alone and does not read the body: kBuyRequested says that the order
    // went through to the partner, not that the chapter is paid for.
    fetch(*url, kBuyTimeout, this, [this, completion](const HttpReply& reply) {
        if (reply.isSuccess())
            return completion(kBuyRequested);
        // A refused order may come from a stale token: renew it for the next try.
        completion(kBuyFailed);
        loginMiGu({});
    });
}

void PLVMiguDataManager::submitVerifyCodeByUrl(const QString& submitUrl, std::function<void(int)> completion) {
    const std::optional<QUrl> url = PLVMiguUtil::partnerLink(submitUrl);
    // Unlike in the order method, the completion is called without a test and must be set.
    if (!url || !PLVNetWorkManager::isReachable())
        return completion(kBuyFailed);
    fetch(*url, kBuyTimeout, this,
          [completion](const HttpReply& reply) { completion(reply.isSuccess() ? kBuyRequested : kBuyFailed); });
}

// New chapters.

bool PLVMiguDataManager::shouldCheckMiguStatusData() {
    // Leaves the stored date alone. The caller has to record the check with
    // updateCheckMiguStatusDataDate, or it stays due.
    if (!PLVAppInfoManager::sharedInstance().enableMiguBook())
        return false;
    const QVariant last = PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kLastCheckKey);
    // A date that is missing or unreadable counts as never checked.
    if (!last.canConvert<QDateTime>() || !last.toDateTime().isValid())
        return true;
    // The division drops the remainder: 7199 seconds count as 1 hour and are too early, 7200 count
    // as 2 and make the check due.
    return last.toDateTime().secsTo(Clock::now()) / 3600 >= kCheckEveryHours;
}

void PLVMiguDataManager::updateCheckMiguStatusDataDate() {
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(kLastCheckKey, Clock::now());
}

void PLVMiguDataManager::checkMiguBooksUpdate(const BookList& books, std::function<void(const BookPtr&, int)> answer) {
    if (books.isEmpty())
        return;
    // Each run has a queue object of its own, with the books still waiting, the number of open
    // requests and the mark of a cancel. It is also the owner of its requests.
    auto* queue = new StatusQueue;
    queue->setParent(this);
    queue->answer = std::move(answer);
    for (const BookPtr& book : books)
        if (book && !book->lastChapterCid.isEmpty() && !book->externalBid.isEmpty() && MiguBook::canRead(*book))
            queue->waiting.append(book);
    // Set before the first request starts, so that cancelMiguBooksUpdate can find the run from its
    // very first answer. If no book passed the filter, the call below starts nothing and disposes
    // of the queue.
    m_checkMiguBookQueue = queue;
    startNextStatusCheck(queue);
}

// Called once to begin and again after each answer, which keeps at most two requests open: of five
// books two start at once, and the third when either of them answers. A book for which no request
// can be made is passed over without taking a place.
void PLVMiguDataManager::startNextStatusCheck(StatusQueue* queue) {
    while (queue->running < kParallelChecks && !queue->waiting.isEmpty()) {
        const BookPtr book = queue->waiting.takeFirst();
        auto request = PLVMiguCheckStatusDataRequest::create(*book);
        if (!request)
            continue;
        ++queue->running;
        fetch(QUrl(request->requestUrl()), 30s, queue, [this, queue, book](const HttpReply& reply) {
            --queue->running;
            // A cancelled queue lives on until the event loop deletes it, so a reply can still get
            // here; it must neither change the book nor call the answer.
            if (queue->cancelled)
                return;
            // A failed or malformed reply is passed over in silence: the answer is not called for
            // that book and the run goes on with the next.
            const auto page = reply.isSuccess() ? parseJsonObject(reply.body) : std::nullopt;
            if (page && PLVMiguBookStatusDataModel::isWellFormed(*page)) {
                const auto status = PLVMiguBookStatusDataModel::fromReply(*page);
                // The book is brought up to date first, so the answer already sees its new badge.
                updateMiguBook(book, status);
                if (queue->answer)
                    queue->answer(book, status.updateChapterNum);
            }
            // The answer may have cancelled this check.
            if (!queue->cancelled)
                startNextStatusCheck(queue);
        });
    }
    // While a request is open its reply leads back here, so the queue goes only after the last
    // one.
    if (queue->running == 0 && queue->waiting.isEmpty())
        queue->deleteLater();
}

void PLVMiguDataManager::cancelMiguBooksUpdate() {
    StatusQueue* queue = m_checkMiguBookQueue;
    if (!queue || queue->cancelled)
        return;
    // Clearing the list stops further requests; the mark is for the replies already on their way.
    queue->cancelled = true;
    queue->waiting.clear();
    // Later, since the cancel may come from one of its own answers.
    queue->deleteLater();
}

void PLVMiguDataManager::updateMiguBook(const BookPtr& book, const PLVMiguBookStatusDataModel& status) {
    // With no new chapters the book is not saved, and its present badge stays.
    if (!book || status.updateChapterNum <= 0)
        return;
    // 150 new chapters show as 99 on the badge, while the answer of checkMiguBooksUpdate is given
    // the full 150.
    book->badgeNumber = std::min(status.updateChapterNum, kMostBadge);
    book->updateStatus = UpdateStatus::FetchWhole;
    book->anyUpTime = Clock::secondsSinceEpoch();
    book->save();
}

// Uploads.

void PLVMiguDataManager::checkUploadChaptersWithBid(const QString& bookId, const QString& miguBookId,
                                                    const QString& startChapterId) {
    // Only notes which chapters the server lacks; sending them is left to uploadMiguChapter.
    if (bookId.isEmpty() || miguBookId.isEmpty() || startChapterId.isEmpty())
        return;
    auto request = PLVCheckUploadMiguChapterRequest::create(bookId, miguBookId, startChapterId, kUploadBatch);
    if (!request)
        return;
    request->startWithCompletionBlockWithSuccess(
        this,
        [bookId, miguBookId](PLVBaseRequest& done) {
            const auto missing = static_cast<PLVCheckUploadMiguChapterRequest&>(done).missingChapters();
            if (!missing)
                return;
            // Read when the reply comes and not when the request goes out, so entries saved in
            // between are kept. A newer list replaces the earlier one of the same book.
            QVariantMap pending = pendingUploads();
            pending.insert(bookId + kUploadSeparator + miguBookId, *missing);
            PLVAppSettings::sharedInstance().saveAppSettingWithKey(kUploadsKey, pending);
        },
        {});
}

void PLVMiguDataManager::uploadMiguChapter() {
    if (!PLVNetWorkManager::isReachableViaWiFi())
        return;
    for (const QString& key : pendingUploads().keys()) {
        // A key such as 12|||34 gives the two ids; a key that splits otherwise is skipped and
        // stays in the settings.
        const QStringList ids = key.split(QLatin1StringView(kUploadSeparator));
        // A book whose chapters are still going up from an earlier run (Wi-Fi that came twice) is left to that run.
        if (ids.size() != 2 || ids[0].isEmpty() || ids[1].isEmpty() || m_uploading.contains(key))
            continue;
        // The list in the settings is not used for sending: the server is asked again, and what it
        // lacks now is what goes up.
        auto check = PLVCheckUploadMiguChapterRequest::create(ids[0], ids[1], u"0"_s, kUploadBatch);
        // Entered before the request starts and taken out by the deleter of `run` below. A
        // shared_ptr calls its deleter even for a null pointer, once the last callback holding a
        // copy is gone.
        m_uploading.insert(key);
        // Ends the book's run on every path: a failed request, a refusal, or the last chapter's answer.
        auto run = std::shared_ptr<void>(nullptr, [this, key](void*) { m_uploading.remove(key); });
        check->startWithCompletionBlockWithSuccess(
            this,
            [this, key, run, bookId = ids[0], miguBookId = ids[1]](PLVBaseRequest& done) {
                const auto missing = static_cast<PLVCheckUploadMiguChapterRequest&>(done).missingChapters();
                if (!missing)
                    return;
                // On the heap because the copies of chapterDone must count together. With three
                // missing chapters, one of them not on this device, the count is 1 at once and
                // reaches 3 with the second successful upload; then the entry is removed.
                auto uploaded = std::make_shared<int>(0);
                const auto chapterDone = [key, run, uploaded, total = missing->size()] {
                    if (++*uploaded < total)
                        return;
                    // Read again: entries saved while the uploads ran must stay.
                    QVariantMap pending = pendingUploads();
                    pending.remove(key);
                    PLVAppSettings::sharedInstance().saveAppSettingWithKey(kUploadsKey, pending);
                };
                for (const QString& chapterId : *missing) {
                    // A chapter that is not here cannot be sent. It counts as done, or the book's
                    // entry could never be completed.
                    if (!isChapterStored(bookId, chapterId)) {
                        chapterDone();
                        continue;
                    }
                    auto upload = PLVUploadMiguChapterRequest::create(
                        bookId, miguBookId, chapterId,
                        [](const QString& book, const QString& chapter) { return getContentByBookID(book, chapter); });
                    if (!upload) {
                        chapterDone();
                        continue;
                    }
                    // A failed upload is not counted, so the total is not reached and the entry
                    // stays in the settings for a later call to try again.
                    upload->startWithCompletionBlockWithSuccess(this, [chapterDone](PLVBaseRequest&) { chapterDone(); },
                                                                {});
                }
            },
            [run](PLVBaseRequest&) {});
    }
}

void PLVMiguDataManager::updateMiguBookInfoByID(const QString& miguBookId,
                                                std::function<void(std::optional<QJsonObject>)> completion) {
    // The caller gets nullopt both when no request can be made from the id and when the request
    // fails.
    auto request = PLVMiguBookInfoRequest::create(miguBookId);
    if (!request)
        return completion(std::nullopt);
    request->start(this, [completion](const Result<QJsonObject>& reply) {
        completion(reply ? std::optional(*reply) : std::nullopt);
    });
}

// The partner session.

void PLVMiguDataManager::renewExpiredSession(const QString& tokenUsed) {
    // Keeps several refusals from causing several logins. If three chapters are refused with token
    // A, the first starts the login, a refusal during it is stopped by the flag, and one that
    // comes after it by the comparison with the new token. An empty tokenUsed passes only while
    // there is no token.
    if (m_isRenewingSession || PLVMiguToken::current() != tokenUsed)
        return;
    // Raised before the login, because loginMiGu can answer at once when there is no fitting user;
    // raised afterwards, it would stay up and block later renewals. For the same reason loginMiGu
    // must call its completion on every path, failures included.
    m_isRenewingSession = true;
    clearMiguDomainCookie();
    loginMiGu([this](bool) { m_isRenewingSession = false; });
}

void PLVMiguDataManager::loginMiGu(std::function<void(bool)> completion) {
    // An empty completion becomes one that does nothing, so the paths below can call it without a
    // test.
    if (!completion)
        completion = [](bool) {};
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The phone's user before its activation is shared by every such phone: it has no partner account of its own.
    if (userId.isEmpty() || PLVUserManager::sharedInstance().isDefaultUser())
        return completion(false);
    // A token is kept for the user it was asked for, also when another user has signed in meanwhile.
    const auto keep = [userId](const QJsonObject& reply) {
        // An empty token is not stored and so cannot overwrite a good one. The result, which
        // becomes the outcome of the login, says whether there was a token.
        const QString token = reply.value("access_token"_L1).toString();
        if (!token.isEmpty())
            PLVMiguToken::set(userId, token);
        return !token.isEmpty();
    };
    // The first of two attempts. The second, without forceLinkMigu being set, follows only when
    // this one succeeds but carries no business object; if the request itself fails, the login
    // ends with false. An object without a token ends it with false as well.
    auto partner = std::make_shared<PLVMiguBindRequest>(std::optional(userId));
    partner->forceLinkMigu = true;
    partner->startWithCompletionBlockWithSuccess(
        this,
        [this, userId, keep, completion](PLVBaseRequest& done) {
            if (const auto reply = static_cast<PLVMiguBindRequest&>(done).responseBusinessObject())
                return completion(keep(*reply));
            // The partner answered without a token: our server may still hold one.
            auto own = std::make_shared<PLVMiguBindRequest>(std::optional(userId));
            own->startWithCompletionBlockWithSuccess(
                this,
                [keep, completion](PLVBaseRequest& ownDone) {
                    const auto reply = static_cast<PLVMiguBindRequest&>(ownDone).responseBusinessObject();
                    completion(reply && keep(*reply));
                },
                [completion](PLVBaseRequest&) { completion(false); });
        },
        [completion](PLVBaseRequest&) { completion(false); });
}

// Drops the cookies of the partner's root address only; the token held by PLVMiguToken stays until
// a login replaces it.
void PLVMiguDataManager::clearMiguDomainCookie() {
    clearHttpCookiesFor(QUrl(PLVMiguUtil::miguRootUrl() + u"/"_s));
}

} // namespace pelio
