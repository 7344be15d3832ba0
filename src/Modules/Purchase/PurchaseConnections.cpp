#include "Modules/Purchase/PurchaseConnections.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyVipViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"

namespace pelio {

namespace {

// A book page's panels: its own coordinator, with the page as the screen below and this as the panels' listener.
class ScreenPurchasePanels : public BookPurchasePanels,
                             public PLVBuyViewControllerDelegate,
                             public PLVRechargeInvokeViewControllerDelegate {
public:
    explicit ScreenPurchasePanels(ViewController& screen) : m_manager(new PLVPurchaseManager(this)) {
        setParent(&screen);
        m_manager->setTargetController(&screen);
        m_manager->setDelegateObject(this);
    }

    bool canDoAutoShow() const override { return m_manager->canDoAutoShow(); }
    void configureForBook(const QString& bookId, double price) override {
        m_manager->configureForBook(bookId, price, 0);
    }
    QString getCurrentBokId() const override { return m_manager->getCurrentBokId(); }
    bool isWholeBookPurchase() const override { return m_manager->getPurchaseType() == PLVPurchaseManager::kWholeBook; }
    ImageView* getBookCoverImageView() override { return m_manager->getBookCoverImageView(); }
    void autoPurchase(std::function<void(PLVBuyResult)> completion) override {
        m_manager->autoPurchase([completion](PLVBuyResult result, const QStringList&) { completion(result); });
    }
    void autoShowBatchSelectOrBuyView() override { m_manager->autoShowBatchSelectOrBuyView(); }
    void showBuyView(bool refreshBalanceNotice) override {
        m_manager->showBuyViewWithRefreshBalanceNotice(refreshBalanceNotice);
    }
    void showRechargeView() override { m_manager->showRechargeView(); }
    void showCouponSelectView() override { m_manager->showCouponSelectView(); }
    void tryUpdateBatchInfo() override { m_manager->tryUpdateBatchInfo(); }
    void backToUpperView() override { m_manager->backToUpperView(); }
    void hideAllViews() override { m_manager->hideAllViews(); }

    void buyChaptersWithResult(PLVBuyResult result, const QString& bookId, const QStringList&) override {
        if (BookPurchasePanels::buyChaptersWithResult)
            BookPurchasePanels::buyChaptersWithResult(result, bookId);
    }
    void rechargeResult(PLVRechargeResult result) override {
        if (BookPurchasePanels::rechargeResult)
            BookPurchasePanels::rechargeResult(result);
    }

private:
    PLVPurchaseManager* m_manager;
};

class BookPagePurchases : public BookPurchases {
    BookPurchasePanels* makePanels(ViewController& screen) override { return new ScreenPurchasePanels(screen); }
};

// The alert that tells a book page of the membership it bought.
constexpr int kPageMonthlySucceededAlertTag = 1000001;

// The member books, on the page's own stack where it has one.
void showMonthlyAreaOver(ViewController& screen) {
    if (NavigationController* navigation = screen.navigationController())
        navigation->pushViewController(new PLVMonthlyAreaViewController);
    else
        port<MonthlyScreens>().showMonthlyArea();
}

// A book page's purchase has closed its panels and the page has heard of it. Paid at the store, the trial days are
// the news, unless only the offer counted the page's book in; otherwise the success alert comes first (naming the
// book in that case), and any answer to it brings the trial days. Its first button leads on to the member books once
// the days are acknowledged.
void tellPageOfMembership(ViewController& screen, const QString& bookName, const MonthlyItemPtr& item,
                          MonthlyBuyRetOpts options) {
    const qint64 days = item ? item->probationTime : 0;
    const bool onlyOffered =
        (options & (MonthlyBuyRetOpt::OfferBookIsMonthly | MonthlyBuyRetOpt::ReplyBookIsMonthly)) ==
        MonthlyBuyRetOpt::OfferBookIsMonthly;
    if (options.testFlag(MonthlyBuyRetOpt::PaidThroughAppStore) && !onlyOffered)
        return PLVMonthlyShowController::autoShowAlertForProbation(days, Duration::zero(), false, {});

    auto* manager = new PLVPurchaseManager(&screen);
    manager->setTargetController(&screen);
    manager->setBookName(bookName);
    MonthlyAlertOptions alertOptions = MonthlyAlertOption::Succeeded;
    if (onlyOffered)
        alertOptions |= MonthlyAlertOption::BookLine;
    const std::optional<MonthlyPackage> package =
        item ? std::optional(MonthlyPackage{item->month, item->givenType, item->givenAmount}) : std::nullopt;
    PLVUtilAlertView* alert = manager->showMonthlyAlert(package, kPageMonthlySucceededAlertTag, alertOptions);
    if (!alert)
        return manager->deleteLater();
    // The coordinator only put the alert together; it leaves with it.
    manager->setParent(alert);
    // The days are told even when the page has gone meanwhile; only the member books need it.
    QObject::connect(
        alert, &PLVUtilAlertView::clickedButtonAtIndex, alert, [page = QPointer(&screen), days](int index) {
            PLVMonthlyShowController::autoShowAlertForProbation(days, Duration::zero(), false, [page, index] {
                if (index != 0 || !page)
                    return;
                reportEvent(140036);
                showMonthlyAreaOver(*page);
            });
        });
}

// Each purchase runs in a flow of its own over the screen that asked.
class ScreenMonthlyPurchases : public MonthlyPurchases {
    void buyMonthly(ViewController& screen, const std::optional<MonthlyBook>& book,
                    std::function<void(bool)> completion) override {
        auto* flow = new PLVMonthlyPurchaseFlow(screen, book, std::move(completion));
        flow->boughtNotice = [page = QPointer(&screen), bookName = book ? book->bookName : QString()](
                                 const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
            if (page)
                tellPageOfMembership(*page, bookName, item, options);
        };
        flow->start();
    }
};

class MonthlyPages : public MonthlyScreens {
    void showMonthlyArea() override {
        port<Navigator>().mainNavViewController()->pushViewController(new PLVMonthlyAreaViewController);
    }
    void showMonthlyVip() override {
        port<Navigator>().mainNavViewController()->pushViewController(new PLVMonthlyVipViewController);
    }
};

QPointer<PLVPurchaseManager>& readerManager() {
    static QPointer<PLVPurchaseManager> manager;
    return manager;
}

} // namespace

void connectPurchase() {
    static BookPagePurchases pages;
    connectPort<BookPurchases>(&pages);
    static ScreenMonthlyPurchases monthly;
    connectPort<MonthlyPurchases>(&monthly);
    static MonthlyPages areas;
    connectPort<MonthlyScreens>(&areas);
}

void setReaderPurchaseManager(PLVPurchaseManager* manager) {
    readerManager() = manager;
}

PLVPurchaseManager* readerPurchaseManager() {
    return readerManager();
}

} // namespace pelio
