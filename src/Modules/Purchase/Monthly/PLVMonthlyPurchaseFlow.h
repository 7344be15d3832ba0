#pragma once

#include "Modules/Purchase/Monthly/PLVMonthlyBatchSelectViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

class PLVSlidePanelTransView;
class ViewController;

// Buying a membership over one screen: the offer of the book, the package chooser, the purchase panel and the notice
// at the end. The flow belongs to the screen and ends with it; its completion runs exactly once, with whether a
// membership was bought.
class PLVMonthlyPurchaseFlow : public QObject, public PLVBeanCouponSelectViewControllerDelegate {
public:
    using OfferResult = PLVGetMonthlyBatchInfoResult;

    PLVMonthlyPurchaseFlow(ViewController& screen, std::optional<MonthlyBook> book,
                           std::function<void(bool bought)> completion);
    ~PLVMonthlyPurchaseFlow() override;

    void start();
    // Ends the flow as if the reader had left it: its panel slides out and its completion hears no purchase.
    void close() { finish(false); }
    // With an offer that the screen fetched itself: straight to the package chooser.
    void startWithOffer(const MonthlyPtr& offer) { offerArrived(offer, OfferResult::Received); }
    // Tells of a purchase in place of the flow's own notice, with the package bought and what the purchase brought,
    // once the panels have begun to slide out and the completion has run.
    std::function<void(const MonthlyItemPtr&, MonthlyBuyRetOpts)> boughtNotice;
    // The screen's own steps after the panel's answers. `refreshScreen` runs after another account logged in and
    // after the offer was fetched anew, so that the screen shows the account as it stands; `gotoMonthlyArea` opens
    // the member books in place of the plain page once the panels are closing.
    std::function<void()> refreshScreen;
    std::function<void()> gotoMonthlyArea;
    void setSuperViewType(PLVMonthlySuperViewType type) { m_superViewType = type; }
    // The panels' colours: the reader's by night, day everywhere else.
    void setNight(bool night) { m_night = night; }
    // Panels without the dimming behind them, as over the reader.
    void setNotShowMask(bool notShowMask) { m_notShowMask = notShowMask; }

    // The offer of a book (or of none); a valid offer only with Received.
    static void staticGetMonthlyInfoForBook(const QString& bookId, const QObject* owner,
                                            std::function<void(const MonthlyPtr&, OfferResult)> completion);

    PLVMonthlyBatchSelectViewController* chooser() const { return m_chooser; }
    PLVMonthlyBuyViewController* buyPanel() const { return m_buyPanel; }
    PLVSlidePanelBaseViewController* rechargeChooser() const { return m_rechargeChooser; }
    PLVBeanCouponSelectPanel* couponChooser() const { return m_couponChooser; }
    const MonthlyPtr& offer() const { return m_offer; }

private:
    void offerArrived(const MonthlyPtr& offer, OfferResult result);
    void showChooser();
    void showBuyPanel(bool byPush = true);
    void showCouponChooser();
    void beanCouponSelectResult(int result, qint64 selectId) override;
    void showRechargeChooser();
    void bought(const MonthlyItemPtr& item, MonthlyBuyRetOpts options);
    void show(PLVSlidePanelBaseViewController* panel, bool byPush = false);
    void updateMonthlyBatchSelectedIndex(qint64 index);
    void updateMonthlyCouponID(qint64 couponId);
    void tryUpdateMonthInfo();
    void configureCurrentViewController();
    void finish(bool bought);
    void logShown(bool shown);

    QPointer<ViewController> m_screen;
    std::optional<MonthlyBook> m_book;
    std::function<void(bool)> m_completion;
    MonthlyPtr m_offer;
    PLVMonthlySuperViewType m_superViewType = PLVMonthlySuperViewType::AreaOrWebPage;
    bool m_night = false;
    bool m_notShowMask = false;
    bool m_loggedShown = false;
    qint64 m_index = 0;
    // The coupon that pays part of the package: the package's own at first, then the reader's choice.
    qint64 m_couponId = CouponId::kNone;
    QPointer<PLVMonthlyBatchSelectViewController> m_chooser;
    QPointer<PLVMonthlyBuyViewController> m_buyPanel;
    QPointer<PLVSlidePanelBaseViewController> m_rechargeChooser;
    QPointer<PLVBeanCouponSelectPanel> m_couponChooser;
    QPointer<PLVSlidePanelTransView> m_transView;
    QPointer<PLVSlidePanelBaseViewController> m_shown;
    Timer m_slideIn;
};

} // namespace pelio
