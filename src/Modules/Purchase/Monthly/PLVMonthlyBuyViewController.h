#pragma once

#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/View/PLVBuyButton.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <functional>

namespace pelio {

class PLVBatchBuyAutoBuyInfoCell;
class PLVBatchBuyBalanceInfoCell;
class PLVBatchBuyBeanCouponInfoCell;
class PLVBatchBuyChapterInfoCell;
class PLVBuyBottomView;

// How the chosen package is paid: with its money price through a recharge, or with beans and perhaps a coupon.
enum class MonthlyPayment { Recharge = 0, Beans = 1 };

// The screen that a membership is bought over.
enum class PLVMonthlySuperViewType { Other = 0, Reader = 1, AreaOrWebPage = 2, VipPage = 3 };

// What the monthly purchase panel tells its owner.
enum class PLVMonthlyBuyResult {
    Bought = 0,
    Failed = 1,
    Closed = 3,
    AccountChanged = 4,
    SelectPackage = 6,
    SelectCoupon = 7,
    GotoMonthlyArea = 10,
    GoToRecharge = 8,
    OfferChanged = 9,
};

// The slide-up panel that buys the chosen package of the membership: the package with its months and prices, the
// coupon that lowers it, the balance, the auto-renew switch and the bottom bar with the total and the button. A
// package that the balance and the coupon pay for is bought with beans at one tap; otherwise the button leads to a
// recharge. While a purchase runs the button waits, taps on it and outside are ignored, and exactly one request is
// at the server.
class PLVMonthlyBuyViewController : public PLVSlidePanelBaseViewController, public TableSource {
public:
    static constexpr double kBeansHeight = 336;
    static constexpr double kRechargeHeight = 240;
    static constexpr double kAutoRenewRowHeight = 48;
    static constexpr double kTableHeight = 310;
    static constexpr double kBottomBarHeight = 48;
    // A price that went up is told a moment after the button is free again.
    static constexpr Duration kPriceUpDelay{1000};
    static constexpr int bookNotInMonthlyAlertTag = 100001;

    PLVMonthlyBuyViewController();
    ~PLVMonthlyBuyViewController() override;

    // The owner hears every result once; nothing is reported while a purchase runs, except its own end.
    std::function<void(PLVMonthlyBuyResult, const MonthlyItemPtr&)> delegate;
    // Fetches the offer again after the server named a higher price; the panel shows the new one.
    std::function<void()> refetchOffer;

    void configWithModel(const MonthlyPtr& model, qint64 batchIndex, qint64 couponId, const QString& bookName);
    // Over the reader, a book that the membership leaves out is named before anything is bought.
    void setSuperViewType(PLVMonthlySuperViewType type) { m_superViewType = type; }
    void configDisplayMode(bool night) override;

    // Amounts in whole hundredths, so that an exact balance is never short.
    static bool covers(double balance, double price);
    // "1" on with the outside channels allowed, "2" for a store recharge, "0" otherwise.
    QString isAutoRenewMonthly() const;

    const MonthlyItemPtr& item() const { return m_item; }
    const BeanCouponPtr& coupon() const { return m_coupon; }
    std::optional<MonthlyPayment> payment() const { return m_payment; }
    double sumPriceValue() const { return m_sumPriceValue; }
    bool isBuying() const { return m_isBuying; }
    ButtonState buttonState() const;
    PLVBuyBottomView* bottomView() const { return m_bottomView; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void spaceSingleTouchAction() override;

    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    enum class Row { Package, Coupon, Balance, AutoRenew };

    QList<Row> layoutRows() const;
    double deduction() const;
    void updatePriceAndBalanceAndBuyState(double balance);
    void updateViewHeight();
    void updateTitle();
    void refreshBalance();
    void requestBalance();
    void didSelectRow(int row);
    void buyButtonClickWithType(ButtonState state);
    void continueBuy(ButtonState state);
    void showAlertForBookNotInMonthly(ButtonState state);
    void realDoBuyTask();
    void buyTaskStarted();
    void buyTaskFinished();
    void handleBuyResult(int code, const QJsonValue& data);
    void report(PLVMonthlyBuyResult result);
    void adaptDisplayModeForSubViews();

    MonthlyPtr m_model;
    MonthlyItemPtr m_item;
    BeanCouponPtr m_coupon;
    QString m_bookId;
    QString m_bookName;
    std::optional<MonthlyPayment> m_payment;
    double m_sumPriceValue = 0;
    bool m_isBuying = false;
    PLVMonthlySuperViewType m_superViewType = PLVMonthlySuperViewType::Other;
    bool m_autoRenew = true;
    bool m_startingRefresh = false;
    QList<Row> m_rows;

    DisplayModePtr m_displayMode;
    TableView* m_tableView = nullptr;
    PLVBuyBottomView* m_bottomView = nullptr;
    QPointer<PLVBatchBuyChapterInfoCell> m_packageCell;
    QPointer<PLVBatchBuyBeanCouponInfoCell> m_couponCell;
    QPointer<PLVBatchBuyBalanceInfoCell> m_balanceCell;
    QPointer<PLVBatchBuyAutoBuyInfoCell> m_autoRenewCell;
    Timer m_priceUp;
};

} // namespace pelio
