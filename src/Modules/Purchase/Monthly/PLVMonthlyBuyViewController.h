#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Payment/PLVThirdPartPay.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/View/PLVBuyButton.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelio {

class AlertView;
class PLVBatchBuyAutoBuyInfoCell;
class PLVBatchBuyBalanceInfoCell;
class PLVBatchBuyBeanCouponInfoCell;
class PLVBatchBuyChapterInfoCell;
class PLVBuyBottomView;
class PLVNoticeView;

// How the chosen package is paid: with its money price through a recharge, or with beans and perhaps a coupon.
enum class MonthlyPayment { Recharge = 0, Beans = 1 };

// The screen that a membership is bought over.
enum class PLVMonthlySuperViewType { Other = 0, Reader = 1, AreaOrWebPage = 2, VipPage = 3 };

// What the monthly purchase panel tells its owner.
enum class PLVMonthlyBuyResult {
    Success = 0, // never reported as a result: the owner hears of a purchase through its success call
    Failed = 1,  // a toast said why; the panel stays, ready to buy again
    Closed = 3,
    AccountChanged = 4,
    SelectPackage = 6,
    SelectCoupon = 7,
    OfferChanged = 8,
    GotoMonthlyArea = 9,
    ClearCouponAndSelect = 10, // not sent by the panel: the owner drops the coupon and shows the coupon chooser
    CloseAndReload = 11,       // not sent by the panel: the owner closes the panels
    SelectRechargeMethod = 12, // the channels are in rechargeMethods()
};

// A result from its number: 0 to 12 only, none for anything else.
std::optional<PLVMonthlyBuyResult> monthlyBuyResultFromRaw(qint64 raw);

// What a purchase that went through tells its owner besides the package.
enum class MonthlyBuyRetOpt {
    OfferBookIsMonthly = 0x1,  // the offer named the book as one of the membership
    ReplyBookIsMonthly = 0x2,  // the server confirms that the book now reads free
    PaidThroughAppStore = 0x4, // paid with money at the store: the trial days are shown instead of the alert
};
Q_DECLARE_FLAGS(MonthlyBuyRetOpts, MonthlyBuyRetOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(MonthlyBuyRetOpts)

// The slide-up panel that buys the chosen package of the membership: the package with its months and prices, the
// coupon that lowers it, the balance, the auto-renew switch and the bottom bar with the total and the button. A
// package that the balance and the coupon pay for is bought with beans at one tap; otherwise the button leads to a
// recharge on a channel (the store, WeChat Pay or Tolvex) whose beans then buy the package. While a purchase runs the
// button waits, taps on it and outside are ignored, and exactly one request is at the server; every purchase ends in
// buyTaskFinished, whatever road it took.
class PLVMonthlyBuyViewController : public PLVSlidePanelBaseViewController, public TableSource {
public:
    static constexpr double kBeansHeight = 336;
    static constexpr double kRechargeHeight = 240;
    static constexpr double kAutoRenewRowHeight = 48;
    static constexpr double kTableHeight = 310;
    static constexpr double kBottomBarHeight = 48;
    // The notice that paid beans are on their way.
    static constexpr double kNoticeHeight = 32;
    // The toasts of a refused purchase come a moment after the button is free again.
    static constexpr Duration kResultToastDelay{1000};
    // A purchase refused for the identity starts again this long after the login.
    static constexpr Duration kRetryAfterLogin{500};
    // The alert that waits for the reader's return from the payment program.
    static constexpr Duration kRechargingAlertDelay{500};
    // Offline, the refresh icon stops turning after this.
    static constexpr Duration kOfflineRefreshEnd{400};
    static constexpr int bookNotInMonthlyAlertTag = 100001;
    // The alert shown while a recharge runs in the payment program.
    static constexpr int thirdPartyAlertViewTag = 100002;

    PLVMonthlyBuyViewController();
    ~PLVMonthlyBuyViewController() override;

    // The owner hears every result once; nothing is reported while a purchase runs, except its own end and the
    // request for a channel. A purchase that went through is told by the success call instead, with the package of
    // the reply (none when it names none) and what the purchase brought.
    std::function<void(PLVMonthlyBuyResult)> delegate;
    std::function<void(const MonthlyItemPtr& item, MonthlyBuyRetOpts optionBits)> successDelegate;
    // The owner to tell, none while a purchase runs.
    std::function<void(PLVMonthlyBuyResult)> autoGetDelegate() const { return m_isBuying ? nullptr : delegate; }

    // `superViewType` names the screen that opened the flow: over the reader, a book that the membership leaves out
    // is named before anything is bought.
    void configWithModel(const MonthlyPtr& model, qint64 batchIndex, qint64 couponId, const QString& bookName,
                         PLVMonthlySuperViewType superViewType);
    void configDisplayMode(bool night) override;

    // "1" on with the outside channels allowed, "2" for a store recharge, "0" otherwise.
    QString isAutoRenewMonthly() const;
    // The yuan price as a recharge sends it: "6" for 6 and 6.04, "6.50" for 6.5.
    static QString yuanText(double money);
    // A coupon is known by its model here; by its id alone it is worth nothing.
    static double getBeanValueById(qint64) { return 0; }
    // The total as the package price less the coupon, nothing when the coupon is worth as much or more.
    void minusBeanCouponPrice();
    // The purchase kind as the server names it: "2" unless a batch kind was set.
    QString requestBuyTypeParamValue() const;

    // The purchase task. `selectChannel` asks the server for the channels first when the package needs a recharge.
    void realDoBuyTask(bool selectChannel);
    // The channel the reader chose; the outside ones only while the app may offer them.
    void configRechargeChannel(int channel);
    // Ends the purchase under way, if any: the recharge stops and the button is free again.
    void buyTaskFinished();

    const MonthlyItemPtr& item() const { return m_item; }
    const BeanCouponPtr& coupon() const { return m_coupon; }
    std::optional<MonthlyPayment> payment() const { return m_payment; }
    double sumPriceValue() const { return m_sumPriceValue; }
    bool isBuying() const { return m_isBuying; }
    PLVRechargeChannel rechargeChannel() const { return m_rechargeChannel; }
    bool rechargeSuccess() const { return m_rechargeSuccess; }
    const RechargeMethods& rechargeMethods() const { return m_rechargeMethods; }
    MonthlyBuyRetOpts retOptions() const { return m_retOptions; }
    ButtonState buttonState() const;
    PLVBuyBottomView* bottomView() const { return m_bottomView; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void spaceSingleTouchAction() override;
    void beforeHideViewController() override;

    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    enum class Row { Package, Coupon, Balance, AutoRenew };

    QList<Row> layoutRows() const;
    double deduction() const;
    // A new configuration, or another set of rows, reloads the table; otherwise the rows are updated in place.
    void updatePriceAndBalanceAndBuyState(double balance, bool animated, bool forceReloadTable = false);
    void updateViewHeight();
    void autoShowRefreshBalanceNotice(bool show = true);
    void showRefreshBalanceNotice(bool show);
    void updateTitle();
    // The balance asked in the background at each showing, and at a tap on the row's icon, which says how it went.
    void refreshBalance();
    void refreshIconStateStart();
    void checkLoginAfterBalanceRefused(bool refreshAgain);
    void updateUserBalance(std::function<void(BalanceResult)> done);
    void didSelectRow(int row);
    void buyButtonClickWithType(ButtonState state);
    void continueBuy(ButtonState state);
    void showAlertForBookNotInMonthly(ButtonState state);
    void buyTaskStarted();
    void report(PLVMonthlyBuyResult result);

    // The recharge before the purchase, and the purchase with the beans it brought.
    void rechargeFirst(RequestParams params);
    void rechargeMethodsArrived(const std::optional<RechargeMethods>& methods);
    void startOutsideRecharge(PLVRechargeChannel channel);
    void productMissing();
    // The runner answers from any thread; the wrapper brings its answer to the main thread, and the other than
    // "beans arrived" go to thirdPartyRechargeErrorResult.
    static void thirdPartyRechargeErrorResultWrapper(QPointer<PLVMonthlyBuyViewController> panel, quint64 attempt,
                                                     ThirdPartyPayResult result, int retCode);
    void thirdPartyRechargeErrorResult(ThirdPartyPayResult result, int retCode);
    void buyMonthlyAfterRecharge();
    void checkLoginThenRetry(bool selectChannel, Duration delay);
    // Leaving for the payment program prepares the alert that waits for the reader's return, once per attempt.
    void registerNotification();
    void unregisterNotification();
    void appWillResignActive();
    void showRechargingView();
    void rechargingAlertClicked(int index);
    void clearThirdPartyView();
    void clearThirdPartyObjAndView();

    // The answers.
    void doAfterBuy(int code, const QJsonValue& data);
    // With no usable reply the account is asked first whether the purchase went through; `accountChecked` once it
    // has been.
    void finishBuy(int code, const QJsonObject& reply, bool accountChecked = false);
    void settleLostReply(int code, const QJsonObject& reply);
    // A purchase whose outcome is still unknown is settled by the account before `buy` may charge again.
    void settleBeforeBuying(std::function<void()> buy);
    void settleAsBought();
    // Whether the current user has a purchase whose outcome is unknown; kept across panels.
    bool lostUnsettled() const;
    void setLostUnsettled(bool unsettled);
    void restoreUnsettledAccount();
    bool boughtSinceTheTap() const;
    PLVMonthlyBuyResult retHandle(int code, const QJsonObject& reply);
    void recordResult(int code) const;
    void afterBuyLoginResult(LoginGateOutcome outcome);
    // `chosen` stands for the package where no reply names it.
    void boughtWith(const QJsonObject& reply, const MonthlyItemPtr& chosen = nullptr);
    void updateMonthlyModelAfterBuy(const QJsonObject& package);
    void adaptDisplayModeForSubViews();

    MonthlyPtr m_model;
    MonthlyItemPtr m_item;
    BeanCouponPtr m_coupon;
    QString m_bookId;
    QString m_bookName;
    std::optional<MonthlyPayment> m_payment;
    double m_sumPriceValue = 0;
    bool m_isBuying = false;
    bool m_isGoingToSelectRechargeMethod = false;
    bool m_rechargeSuccess = false;
    PLVRechargeChannel m_rechargeChannel = PLVRechargeChannel::AppStore;
    RechargeMethods m_rechargeMethods;
    MonthlyBuyRetOpts m_retOptions;
    std::unique_ptr<PLVThirdPartPay> m_thirdPartyPay;
    QPointer<AlertView> m_thirdPartyAlertView;
    Timer m_alertTimer;
    Timer m_retry;
    Timer m_refreshEnd;
    // The account as it stood when the purchase began, to tell a purchase whose reply was lost.
    double m_expiryAtTap = 0;
    double m_balanceAtTap = 0;
    double m_priceAtTap = 0;
    // Each purchase has a number, so that an answer of one that has ended is dropped.
    quint64 m_attempt = 0;
    PLVMonthlySuperViewType m_superViewType = PLVMonthlySuperViewType::Other;
    std::optional<int> m_purType;
    bool m_isBatchBuy = true;
    bool m_autoRenew = true;
    QList<Row> m_rows;

    DisplayModePtr m_displayMode;
    TableView* m_tableView = nullptr;
    PLVBuyBottomView* m_bottomView = nullptr;
    QPointer<PLVBatchBuyChapterInfoCell> m_packageCell;
    QPointer<PLVBatchBuyBeanCouponInfoCell> m_couponCell;
    QPointer<PLVBatchBuyBalanceInfoCell> m_balanceCell;
    QPointer<PLVBatchBuyAutoBuyInfoCell> m_autoRenewCell;
    PLVNoticeView* m_noticeView = nullptr;
};

} // namespace pelio
