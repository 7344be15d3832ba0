#include "Modules/Purchase/PurchaseConnections.h"

#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/Monthly/PLVMonthlyVipViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ViewController.h"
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

// Each purchase runs in a flow of its own over the screen that asked.
class ScreenMonthlyPurchases : public MonthlyPurchases {
    void buyMonthly(ViewController& screen, const std::optional<MonthlyBook>& book,
                    std::function<void(bool)> completion) override {
        (new PLVMonthlyPurchaseFlow(screen, book, std::move(completion)))->start();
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
