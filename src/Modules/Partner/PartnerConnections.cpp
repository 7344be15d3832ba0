#include "Modules/Partner/PartnerConnections.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/UserPorts.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/PartnerContent.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeContainerViewController.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/Partner/Recharge/PLVMyMiguBalanceViewController.h"
#include "Modules/Partner/View/PLVMiguBuyViewController.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr Duration kUploadAfterLaunch = 20s;
// What our server's partner endpoints answer for a token that is no longer good.
constexpr qint64 kIdentityRefused = 10004;
constexpr qint64 kTokenRefused = 401;

class PartnerBooks : public PartnerContent {
    bool isBookInfoVerified(const PLVBookModel& book) override { return book.infoVerify; }

    void updateBookModelWithBookInfoDict(PLVBookModel& book, const QJsonObject& info) override {
        MiguBook::updateBookModelWithBookInfoDict(book, info);
    }

    // Our server first; the partner itself when our server answered without chapters, or when asked to.
    void requestCatalog(const QString& externalBid, bool forceLink,
                        std::function<void(const std::optional<QJsonArray>&)> completion) override {
        auto request = PLVMiguCatalogRequest::create(externalBid);
        if (!request)
            return completion(std::nullopt);
        request->forceLinkMigu = forceLink;
        auto& manager = PLVMiguDataManager::sharedInstace();
        request->startWithCompletionBlockWithSuccess(
            &manager,
            [this, externalBid, forceLink, completion](PLVBaseRequest& done) {
                const auto chapters = static_cast<PLVMiguCatalogRequest&>(done).chapterList();
                if ((chapters && !chapters->isEmpty()) || forceLink)
                    return completion(chapters);
                requestCatalog(externalBid, true, completion);
            },
            [completion](PLVBaseRequest&) { completion(std::nullopt); });
    }

    void updateMiguChapterListWithDataArray(PLVBookModel& book, const QJsonArray& chapters) override {
        MiguBook::updateMiguChapterListWithDataArray(book, chapters);
    }

    void handleMiguChapter(const PLVChapterModel& chapter, const BookPtr& book, ContentCompletion completion) override {
        PLVMiguDataManager::sharedInstace().handleMiguChapter(chapter, book, std::move(completion));
    }

    bool isChapterStored(const QString& bookID, const QString& chapterId) override {
        return PLVMiguDataManager::isChapterStored(bookID, chapterId);
    }

    // What the partner's information says the book costs; the reader offers its chapters at that price.
    double bookPrice(const PLVBookModel& book) override { return book.price; }

    void autoPurchase(const QString& bookID, qint64 chapterId, std::function<void(int)> completion) override {
        PLVMiguDataManager::sharedInstace().staticAutoPurchaseForMiguBook(
            bookID, chapterId, PLVMiguDataManager::BuyType::Chapter, std::move(completion));
    }

    bool canBatchBuy(const QString& bookID, const QString& chapterId) override {
        const PLVMiguPurchaseModel* info = PLVMiguDataManager::sharedInstace().orderInfo(bookID, chapterId);
        return info && info->canBatchBuy();
    }
};

class PartnerUserSession : public PartnerSession {
    void login(std::function<void(bool)> completion) override {
        PLVMiguDataManager::sharedInstace().loginMiGu(std::move(completion));
    }

    // Our server first; the partner itself when our server answered without a balance. A user without a token yet is
    // signed in first, and a refused token (a partner token lasts a while only) is renewed once and the balance asked
    // again with the new one.
    void fetchBalance(std::function<void(std::optional<double>)> completion) override {
        const QString tokenUsed = PLVMiguToken::current();
        if (tokenUsed.isEmpty())
            return renewAndFetch(completion);
        fetch(false, [this, tokenUsed, completion](const BalanceReply& reply) {
            if (reply.balance || !reply.isTokenRefused)
                return completion(reply.balance);
            // A token that came meanwhile is tried as it is.
            if (PLVMiguToken::current() != tokenUsed && !PLVMiguToken::current().isEmpty())
                return fetch(false, [completion](const BalanceReply& again) { completion(again.balance); });
            renewAndFetch(completion);
        });
    }

    void clearCookies() override { PLVMiguDataManager::sharedInstace().clearMiguDomainCookie(); }
    void clearAllPurchaseInfos() override { PLVMiguDataManager::sharedInstace().clearAllPurchaseInfos(); }
    QString staticUserSessionURL() const override {
        return PLVMiguUtil::staticUserSessionURL(PLVMiguToken::current()).value_or(QString());
    }

    struct BalanceReply {
        std::optional<double> balance;
        // Our server or the partner said that the token is no good.
        bool isTokenRefused = false;
    };

    void renewAndFetch(std::function<void(std::optional<double>)> completion) {
        PLVMiguDataManager::sharedInstace().loginMiGu([this, completion](bool signedIn) {
            if (!signedIn || PLVMiguToken::current().isEmpty())
                return completion(std::nullopt);
            fetch(false, [completion](const BalanceReply& reply) { completion(reply.balance); });
        });
    }

    void fetch(bool partnerRoad, std::function<void(const BalanceReply&)> completion, bool refusedBefore = false) {
        auto request = std::make_shared<PLVMiguUserInfoRequest>(PLVMiguToken::current());
        request->forceLinkMigu = partnerRoad;
        request->startWithCompletionBlockWithSuccess(
            &PLVMiguDataManager::sharedInstace(),
            [this, partnerRoad, refusedBefore, completion](PLVBaseRequest& done) {
                const auto reply = done.responseBusinessObject();
                // A number or a text that starts with one ("12.50", "12.50书券").
                const QJsonValue balance = reply ? reply->value("ticketBalance"_L1) : QJsonValue();
                if (balance.isDouble())
                    return completion({balance.toDouble()});
                if (balance.isString() && !balance.toString().isEmpty())
                    return completion({partnerAmount(balance.toString())});
                const bool refused = refusedBefore || isTokenRefusal(done, reply);
                if (partnerRoad)
                    return completion({std::nullopt, refused});
                fetch(true, completion, refused);
            },
            [refusedBefore, completion](PLVBaseRequest& done) {
                completion(
                    {std::nullopt, refusedBefore || PLVMiguUtil::checkUserAuthTimeOut(done.response().finalUrl)});
            });
    }

    // Our server refuses the token as a failed identity check; the partner sends the reader to its sign-in page.
    static bool isTokenRefusal(PLVBaseRequest& done, const std::optional<QJsonObject>& reply) {
        if (PLVMiguUtil::checkUserAuthTimeOut(done.response().finalUrl))
            return true;
        if (!reply)
            return false;
        const qint64 state = jsonInteger(reply->value("state"_L1));
        const qint64 code = jsonInteger(reply->value("code"_L1));
        return state == kIdentityRefused || code == kTokenRefused;
    }
};

class PartnerBookOpening : public PartnerReading {
    void bookWillOpen(const BookPtr& book) override {
        if (!book || !book->isMiguBook())
            return;
        PLVMiguDataManager::sharedInstace().checkUploadChaptersWithBid(book->bookID, book->externalBid, u"0"_s);
        // How the partner sells the book, and at what price, may have changed since our server last told: it is asked
        // again, unless the chapter list was rebuilt a moment ago, or the book's information was never taken over (its
        // catalogue then brings it anyway).
        if (!PLVNetWorkManager::isReachable() || MiguBook::recheck(*book) || !book->infoVerify)
            return;
        PLVBookMarkDataManager::sharedInstance().updateBookInfoWithID(
            book->bookID, &PLVMiguDataManager::sharedInstace(), [book](const std::optional<QJsonObject>& info) {
                if (!info || !MiguBook::updateBookModelWithBookInfoDict(*book, *info))
                    return;
                if (PLVBookMarkDataManager::sharedInstance().isBookIDExist(book->bookID))
                    book->asyncSave();
            });
    }
};

// Partner offers: the order that the partner sent with the chapter, as the purchase panels know offers.
class PartnerPurchases : public PartnerPurchasePanels {
    PLVBuyPanel* makeBuyPanel() override { return new PLVMiguBuyViewController; }

    BatchBuyPtr offerForChapter(const QString& bookId, qint64 chapterId, const QString& chapterName,
                                double price) override {
        const PLVMiguPurchaseModel* order =
            PLVMiguDataManager::sharedInstace().orderInfo(bookId, QString::number(chapterId));
        if (!order)
            return nullptr;
        const BatchBuyPtr offer = PLVBatchBuyModel::fromJson({{"bookId", bookId},
                                                              {"batchInfo", QJsonObject{{"chapterId", chapterId},
                                                                                        {"chapterPrice", price},
                                                                                        {"chapterName", chapterName},
                                                                                        {"orgCidState", 0}}}});
        // The ten chapters are batch 0 and the twenty batch 1, also when only the twenty are offered.
        const auto addBatch = [&](const QString& link, const QString& priceText, qint64 count, qint64 index) {
            const double amount = partnerAmount(priceText);
            if (link.isEmpty() || amount <= 0)
                return;
            offer->batchInfo->info.append(std::make_shared<PLVBatchItemModel>(PLVBatchItemModel{
                .type = PLVBatchItemModel::kTypeLocal,
                .beanId = CouponId::kNone,
                .chapterCount = count,
                .discount = 100,
                .curPrice = amount,
                .orgPrice = amount,
                .index = index,
                .refModel = offer,
            }));
        };
        addBatch(order->buyTenUrl, order->tenPrice, 10, 0);
        addBatch(order->buyTwentyUrl, order->twentyPrice, 20, 1);
        return offer;
    }
};

// Tells the opener of a recharge page its outcome, once: what the page reported, or that nothing finished when the
// page went without a word or never opened.
class RechargeReport : public QObject, public MiguRechargeDelegate {
public:
    explicit RechargeReport(std::function<void(bool)> completion) : m_completion(std::move(completion)) {}
    ~RechargeReport() override { report(false); }

    void miguRechargeResult(bool finished, int) override { report(finished); }

private:
    void report(bool finished) {
        if (auto completion = std::exchange(m_completion, {}))
            completion(finished);
    }

    std::function<void(bool)> m_completion;
};

class PartnerPages : public PartnerRechargePages {
    void showPartnerRecharge(std::function<void(bool recharged)> completion) override {
        auto* report = new RechargeReport(std::move(completion));
        PLVMiguRechargeViewController::autoCheckTokenAndShowOnNavVC(
            port<Navigator>().mainNavViewController(), {report, report}, [report](PLVMiguRechargeViewController* page) {
                if (page)
                    report->setParent(page);
                else
                    delete report;
            });
    }

    void showPartnerRechargeOn(NavigationController* navigation, WeakDelegate<MiguRechargeDelegate> delegate,
                               std::function<void(bool opened)> opened) override {
        PLVMiguRechargeViewController::autoCheckTokenAndShowOnNavVC(
            navigation, delegate, [opened = std::move(opened)](PLVMiguRechargeViewController* page) {
                if (opened)
                    opened(page != nullptr);
            });
    }

    void showPartnerBalance() override {
        if (NavigationController* navigation = port<Navigator>().mainNavViewController())
            navigation->pushViewController(new PLVMyMiguBalanceViewController);
    }

    PLVSlidePanelBaseViewController* makePartnerRechargePanel(const QString& title, bool night,
                                                              WeakDelegate<MiguRechargeDelegate> delegate) override {
        auto* panel = new PLVMiguRechargeContainerViewController;
        panel->setDelegate(delegate);
        panel->configCurTitle(title);
        panel->configDisplayMode(night);
        return panel;
    }
};

} // namespace

void connectPartner() {
    static PartnerBooks books;
    static PartnerUserSession session;
    static PartnerBookOpening opening;
    static PartnerPurchases purchases;
    static PartnerPages pages;
    connectPort<PartnerRechargePages>(&pages);
    connectPort<PartnerContent>(&books);
    connectPort<PartnerPurchasePanels>(&purchases);
    connectPort<PartnerSession>(&session);
    connectPort<PartnerReading>(&opening);

    // Chapters that our server lacks go up on Wi-Fi: a while after the launch, and whenever Wi-Fi comes.
    [[maybe_unused]] static Timer launchUpload =
        after(kUploadAfterLaunch, processOwner(), [] { PLVMiguDataManager::sharedInstace().uploadMiguChapter(); });
    Reachability::kChanged.observe(processOwner(), [](NetworkKind kind) {
        if (kind == NetworkKind::WiFi)
            PLVMiguDataManager::sharedInstace().uploadMiguChapter();
    });
}

} // namespace pelio
