/*
 * Prices and lays out the slide-up panel that sells a membership package, and runs the checks that
 * come before a purchase. configWithModel takes in the package and coupon;
 * updatePriceAndBalanceAndBuyState then weighs price, coupon and balance to settle the payment
 * kind, which in turn decides the rows, the height and the button. Taps travel the other way,
 * through didSelectRow or buyButtonClickWithType and continueBuy, and end in realDoBuyTask or in a
 * report to the owner. m_isBuying is the shared gate: while it is set, reports are dropped and a
 * price update leaves the button alone. The table and the bottom bar exist only after
 * initContentView, so code that may run earlier tests their pointers.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Toast/PLVToastManager.h"

#include <cmath>

namespace pelio {

namespace {

constexpr char kLogTag[] = "monthly";
// The bar that says the paid beans are on their way.
constexpr char kNoticeColor[] = "#70a7e3";

using PurchaseMoney::hundredths;

// Asked afresh at each use, never stored. layoutRows and updateViewHeight must both go by it, or
// the height would keep room for an auto-renew row that is not there.
bool outsideChannelsAllowed() {
    return PLVAppInfoManager::sharedInstance().needReleaseToUse();
}

} // namespace

// The display mode exists before any view, because the bottom bar and the cells are all handed
// this one shared object. Later changes are made to the object in place.
PLVMonthlyBuyViewController::PLVMonthlyBuyViewController() : m_displayMode(std::make_shared<PLVBuyDisplayMode>()) {}

PLVMonthlyBuyViewController::~PLVMonthlyBuyViewController() {
    // The table holds this panel as its source, so it is detached before the panel goes; otherwise
    // it could ask a destroyed object for rows. The pointer is null when the views were never
    // built.
    if (m_tableView)
        m_tableView->setSource(nullptr);
    clearThirdPartyObjAndView();
}

QString PLVMonthlyBuyViewController::isAutoRenewMonthly() const {
    // This test comes first and wins: with the switch on and outside channels allowed, even a
    // store recharge answers "1". With outside channels barred the switch has no say, although it
    // starts as on.
    if (m_autoRenew && outsideChannelsAllowed())
        return "1";
    // A payment kind that is not settled yet is an empty optional, which equals no value, so it
    // falls through to "0" just as beans do.
    if (m_payment == MonthlyPayment::Recharge && m_rechargeChannel == PLVRechargeChannel::AppStore)
        return "2";
    return "0";
}

QString PLVMonthlyBuyViewController::yuanText(double money) {
    // Whole tenths of a yuan are told apart from the rest by the first decimal alone.
    const auto whole = static_cast<qint64>(money);
    // For 12.09 both sides are 120, so "12" is printed and the hundredths are dropped; for 12.5 it
    // is 125 against 120, which gives "12.50".
    return static_cast<qint64>(money * 10) == whole * 10 ? QString::number(whole) : QString::number(money, 'f', 2);
}

void PLVMonthlyBuyViewController::configRechargeChannel(int channel) {
    // With outside channels barred, whatever number comes in is stored as AppStore, which is also
    // the starting value.
    m_rechargeChannel =
        outsideChannelsAllowed() ? static_cast<PLVRechargeChannel>(channel) : PLVRechargeChannel::AppStore;
}

ButtonState PLVMonthlyBuyViewController::buttonState() const {
    // The state lives in the button, not in the panel. Before the bar is built the answer is
    // CanNotBuy.
    return m_bottomView ? m_bottomView->buyButton()->btnState() : ButtonState::CanNotBuy;
}

// --- Building ---

void PLVMonthlyBuyViewController::initBaseVars() {
    // A starting height only: updateViewHeight replaces it once a package is priced or the notice
    // comes or goes.
    setContentHeight(kBeansHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVMonthlyBuyViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("monthly.panel");
    contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));

    const double width = screenWidth();
    // The table keeps this height whichever rows it shows. updateViewHeight resizes the panel
    // around it and moves the table down only to make room for the notice.
    m_tableView = new TableView(QRectF(0, titleBarHeight(), width, kTableHeight));
    m_tableView->setContentInset(QMarginsF(0, 0, 0, 15));
    m_tableView->setScrollEnabled(false);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setName("monthly.table");
    m_tableView->setSource(this);
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    m_bottomView = new PLVBuyBottomView(QRectF(0, 0, width, kBottomBarHeight), m_displayMode);
    m_bottomView->buyButton()->isMonthly = true;
    m_bottomView->buyButton()->applyButtonState(ButtonState::Buy);
    m_bottomView->setDelegate([this](ButtonState state) { buyButtonClickWithType(state); });
    m_tableView->setTableFooterView(m_bottomView);
    contentView()->addSubview(m_tableView);

    backButton()->setHidden(true);
    bottomSeperatorLine()->setHidden(false);
    updateTitle();
    adaptDisplayModeForSubViews();
    // The reload is forced because a package priced before the views existed has already filled
    // m_rows: comparing the rows would then find no change and skip the reload.
    updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), false, true);
}

void PLVMonthlyBuyViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    if (initRet() && contentView())
        contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));
    // Switched before the subviews adapt, since they take their colours from this object. It is
    // switched without views too, so that a panel built later starts in the right scheme.
    m_displayMode->setNight(night);
    if (m_tableView)
        adaptDisplayModeForSubViews();
}

// Needs both the table and the bottom bar. Callers test only m_tableView, which is enough because
// initContentView creates the two together. The cells are not touched here: the reload sends them
// back through cellForRow, where the four kinds of row adapt themselves.
void PLVMonthlyBuyViewController::adaptDisplayModeForSubViews() {
    m_tableView->setBackgroundColor(m_displayMode->getColor("backgroundColor", 1));
    m_bottomView->adaptDisplayMode();
    m_tableView->reloadData();
}

// --- Configuration ---

void PLVMonthlyBuyViewController::configWithModel(const MonthlyPtr& model, qint64 batchIndex, qint64 couponId,
                                                  const QString& bookName, PLVMonthlySuperViewType superViewType) {
    m_superViewType = superViewType;
    m_bookName = bookName;
    if (m_tableView)
        adaptDisplayModeForSubViews();
    m_model = model;
    if (model) {
        // An index that names no package keeps the one chosen before, whereas the coupon is always
        // taken anew from the model and may become none.
        if (MonthlyItemPtr chosen = model->getItemByIndex(batchIndex))
            m_item = chosen;
        m_coupon = model->getBeanCouponById(couponId);
        m_bookId = model->bookInfo.bookId;
    }
    updateTitle();
    onMain(this, [this] {
        updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), false, true);
    });
    autoShowRefreshBalanceNotice(false);
    // A recharge of an earlier showing ends here; one under way for this purchase goes on.
    if (!m_isBuying)
        clearThirdPartyObjAndView();
    refreshBalance();
}

void PLVMonthlyBuyViewController::updateTitle() {
    // Any membership type other than None gets the renewal title, whichever type it is.
    const bool never = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
    configCurTitle(localized(never ? "StringMonthlyOpenTitle" : "StringMonthlyRenewTitle"));
}

void PLVMonthlyBuyViewController::refreshBalance() {
    // Asked quietly at each showing: the row's icon turns only for the reader's own tap (refreshIconStateStart), and
    // only a refused login is spoken of.
    updateUserBalance([this](BalanceResult result) {
        if (result == BalanceResult::IdentityRefused && !m_isBuying) {
            Log::info(kLogTag, "[包月]-后台刷新余额身份验证失败");
            // With false, nothing is asked again after the login; only a refresh that the reader
            // tapped for is repeated.
            checkLoginAfterBalanceRefused(false);
        }
    });
}

void PLVMonthlyBuyViewController::refreshIconStateStart() {
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        // The cell is looked up when the timer fires, not now: the balance row may be gone by
        // then, for instance after a switch to the recharge layout.
        m_refreshEnd = after(kOfflineRefreshEnd, this, [this] {
            if (m_balanceCell)
                m_balanceCell->refreshBalanceAnimationEnd();
        });
        return;
    }
    reportClickThenEvent(140028, Stat::Click_Monthly_RefreshBalance, Stat::PageView_Monthly);
    // The attempt number is noted at the tap. If it is 4 now and a purchase has moved it to 5 by
    // the time the answer comes, the icon still stops turning but the result is not told.
    updateUserBalance([this, attempt = m_attempt](BalanceResult result) {
        if (m_balanceCell)
            m_balanceCell->refreshBalanceAnimationEnd();
        // A purchase that began or ended since the tap tells its own outcome, which the refresh must not speak over.
        if (attempt != m_attempt)
            return;
        tellBalanceRefresh(result, [this] {
            Log::info(kLogTag, "[包月]-更新余额用户身份验证失败");
            checkLoginAfterBalanceRefused(true);
        });
    });
}

// With refreshAgain set, this method and refreshIconStateStart can call each other in turn. The
// round goes on only while the login keeps being refused and the reader does not cancel.
void PLVMonthlyBuyViewController::checkLoginAfterBalanceRefused(bool refreshAgain) {
    // Another account takes the panel over; otherwise the icon asks for the balance once more.
    PLVUserManager::sharedInstance().autoCheckLoginOpt(LoginGateOption::IdentityFailed |
                                                           LoginGateOption::ReportOtherUser,
                                                       this, [this, refreshAgain](LoginGateOutcome outcome) {
                                                           if (outcome == LoginGateOutcome::OtherUser && !m_isBuying)
                                                               return report(PLVMonthlyBuyResult::AccountChanged);
                                                           // While a purchase runs, another account's balance is
                                                           // asked for as well; a cancelled login asks nothing.
                                                           if (refreshAgain && outcome != LoginGateOutcome::Cancelled)
                                                               refreshIconStateStart();
                                                       });
}

void PLVMonthlyBuyViewController::updateUserBalance(std::function<void(BalanceResult)> done) {
    if (!PLVNetWorkManager::isReachable()) {
        Log::info(kLogTag, "[包月]-刷新余额无网络");
        // Offline, the callback runs at once, inside this call; otherwise it comes later through
        // onMain. Callers must cope with both.
        return done(BalanceResult::Failed);
    }
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this, done](BalanceResult result) {
        if (result == BalanceResult::Updated) {
            Log::info(kLogTag, "[包月]-刷新余额成功");
            // Queued ahead of the callback below, so that done finds the prices, rows and button
            // already brought up to the new balance.
            onMain(this, [this] {
                updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), false);
            });
        } else {
            Log::info(kLogTag, QString("[包月]-刷新余额失败%1").arg(static_cast<int>(result)));
        }
        onMain(this, [done, result] { done(result); });
    });
}

// --- Prices ---

double PLVMonthlyBuyViewController::deduction() const {
    if (!m_item || !m_coupon)
        return 0;
    // The coupon row shows what is really taken off: a coupon of 50 on a package of 30 gives 30, a
    // coupon of 20 gives 20.
    return std::min(m_coupon->beanPrice, m_item->sdou);
}

void PLVMonthlyBuyViewController::updatePriceAndBalanceAndBuyState(double balance, bool animated,
                                                                   bool forceReloadTable) {
    // Without a package nothing is worked out: payment kind, rows and height keep their last
    // values and only the button is blocked.
    if (!m_item) {
        if (m_bottomView)
            m_bottomView->buyButton()->setButtonState(ButtonState::CanNotBuy, false);
        return;
    }
    const double price = m_item->sdou;
    const double coupon = m_coupon ? m_coupon->beanPrice : 0;
    // With a price of 30 and a coupon of 5, 3000 - 500 leaves 25 beans to pay; a coupon of 40
    // would give -1000, which is held at 0. In the test that follows, a balance of 25 covers the
    // package (3000 against 500 + 2500), while 24.99 does not.
    const double toPay = static_cast<double>(std::max<qint64>(hundredths(price) - hundredths(coupon), 0)) / 100;
    // Counted in whole hundredths, so that a balance that is exactly enough is never short by a rounding.
    const bool covered = hundredths(price) <= hundredths(coupon) + hundredths(balance);
    // While the notice says that paid beans are on their way, the panel waits for them instead of recharging again.
    m_payment = covered || m_noticeView ? MonthlyPayment::Beans : MonthlyPayment::Recharge;
    // The beans have arrived, so the notice goes. Its removal is queued, so m_noticeView is still
    // set for the rest of this call and the height below still counts it; showRefreshBalanceNotice
    // measures again once it is gone.
    if (covered && m_noticeView)
        autoShowRefreshBalanceNotice(false);
    // The unit of the total changes with the payment kind: beans after the coupon, or the
    // package's money price without it. Whoever reads m_sumPriceValue must look at m_payment as
    // well.
    m_sumPriceValue = m_payment == MonthlyPayment::Beans ? toPay : m_item->money;
    if (m_payment == MonthlyPayment::Recharge) {
        // Paid with money, the package takes no coupon.
        if (m_couponCell)
            m_couponCell->monthlyMoneyBuy();
        // A chosen coupon that the recharge leaves unused is counted at every update that leads to the recharge.
        if (m_coupon && m_coupon->beanId >= 0)
            reportClick(Stat::Click_Monthly_SelectCouponId, Stat::PageView_Monthly);
    }
    // Must follow the choice of m_payment, which layoutRows reads, and must be compared before
    // m_rows is overwritten. A switch between beans and recharge adds or removes two rows and so
    // brings a reload.
    const QList<Row> rows = layoutRows();
    const bool reload = forceReloadTable || rows != m_rows;
    m_rows = rows;
    updateViewHeight();
    if (!m_bottomView)
        return;
    m_bottomView->configCellWithSumPrice(
        m_sumPriceValue, m_payment == MonthlyPayment::Beans ? PLVPurchaseType::Beans : PLVPurchaseType::Monthly);
    // A purchase under way keeps its waiting button, whatever a balance refresh says meanwhile.
    // Waiting for beans that do not cover the package yet, the bar looks as unusable as it is.
    m_bottomView->setDisabled(m_payment == MonthlyPayment::Beans && !covered);
    // Beans without cover can occur only while the notice is up, because otherwise a shortfall
    // turns the payment into a recharge. CanNotBuy therefore means waiting here, not a missing
    // package.
    if (!m_isBuying)
        m_bottomView->buyButton()->setButtonState(m_payment == MonthlyPayment::Recharge ? ButtonState::Recharge
                                                  : covered                             ? ButtonState::Buy
                                                                                        : ButtonState::CanNotBuy,
                                                  animated);
    // The same rows are refreshed where they stand: a reload would end a touch that is on them.
    if (!reload) {
        if (m_packageCell)
            m_packageCell->configCell(m_item->money, m_item->sdou, m_item->month);
        // Only the amount is renewed in place. Another coupon, or none, comes through
        // configWithModel, whose forced reload fills the row again with monthlyConfigCell.
        if (m_couponCell && m_coupon)
            m_couponCell->updateInfoValueWithLowPrice(deduction());
        // The balance is held against what is left of the price after the whole coupon, even below nothing.
        if (m_balanceCell && !PLVUserManager::sharedInstance().wallet().isBalanceKnown())
            m_balanceCell->showBalanceNotLoaded();
        else if (m_balanceCell)
            m_balanceCell->configCellWithBalance(balance, m_payment == MonthlyPayment::Beans ? price - coupon : price);
        return;
    }
    m_tableView->reloadData();
    m_tableView->layoutIfNeeded();
}

// Sets the total alone and leaves payment kind, rows and bar as they are; the next price update
// overwrites it. A price of 30 less a coupon of 12.5 is 3000 - 1250, so 17.5; an equal or larger
// coupon, or no package, gives 0.
void PLVMonthlyBuyViewController::minusBeanCouponPrice() {
    const qint64 price = m_item ? hundredths(m_item->sdou) : 0;
    const qint64 coupon = m_coupon ? hundredths(m_coupon->beanPrice) : 0;
    m_sumPriceValue = m_item && price > coupon ? static_cast<double>(price - coupon) / 100 : 0;
}

QString PLVMonthlyBuyViewController::requestBuyTypeParamValue() const {
    if (!m_purType)
        return "2";
    // m_isBatchBuy matters for kind 3 alone and starts as true, so 3 answers "3" until the flag is
    // cleared. Any other kind that was set answers "1".
    if (*m_purType == 3)
        return m_isBatchBuy ? "3" : "2";
    return "1";
}

QList<PLVMonthlyBuyViewController::Row> PLVMonthlyBuyViewController::layoutRows() const {
    QList<Row> rows{Row::Package};
    // A payment kind not settled yet is laid out like beans. updateViewHeight treats it the same
    // way, so rows and height agree. The order of this list is the order on screen.
    if (m_payment != MonthlyPayment::Recharge)
        rows += {Row::Coupon, Row::Balance};
    if (outsideChannelsAllowed())
        rows.append(Row::AutoRenew);
    return rows;
}

void PLVMonthlyBuyViewController::autoShowRefreshBalanceNotice(bool show) {
    // Queued behind whatever update was queued before it, so that updates run in the order they were asked for.
    onMain(this, [this, show] { showRefreshBalanceNotice(show); });
}

void PLVMonthlyBuyViewController::showRefreshBalanceNotice(bool show) {
    // Asking for the state that already holds changes nothing, so repeated requests cannot stack
    // two notices or discard one twice.
    if (show == (m_noticeView != nullptr) || (show && !contentView()))
        return;
    if (show) {
        m_noticeView = contentView()->add<PLVNoticeView>(QRectF(0, titleBarHeight(), screenWidth(), kNoticeHeight));
        m_noticeView->setName("monthly.notice");
        m_noticeView->configViewWithStaticText(localized("StringThirdPartyPay_UpdateNotice"), kNoticeColor);
    } else {
        m_noticeView->discard();
        // The pointer doubles as the flag for "beans are on their way", which the price update and
        // the height both read, so it has to be cleared together with the view.
        m_noticeView = nullptr;
    }
    if (m_tableView)
        updateViewHeight();
}

// Beans with the auto-renew row and the notice come to 336 + 32 = 368; a recharge without the
// auto-renew row comes to 240 - 48 = 192.
void PLVMonthlyBuyViewController::updateViewHeight() {
    double height = m_payment == MonthlyPayment::Recharge ? kRechargeHeight : kBeansHeight;
    if (!outsideChannelsAllowed())
        height -= kAutoRenewRowHeight;
    const double notice = m_noticeView ? kNoticeHeight : 0;
    height += notice;
    // Recorded even when there are no views yet; only the frames below need them.
    setContentHeight(height);
    if (!initRet() || !contentView())
        return;
    m_tableView->setY(titleBarHeight() + notice);
    view()->setFrame(screenBounds());
    // A shown panel stays on the bottom edge: on a screen 800 high, a height of 336 puts its top
    // at 464. A panel that is not shown gets its new height only, and its position is left alone.
    if (isShown())
        contentView()->setFrame(0, screenHeight() - height, screenWidth(), height);
    else
        contentView()->setHeight(height);
}

// --- Rows ---

int PLVMonthlyBuyViewController::rowCount(TableView&, int) {
    return static_cast<int>(m_rows.size());
}

std::optional<double> PLVMonthlyBuyViewController::rowHeight(TableView&, IndexPath path) {
    // QList::value answers a row outside the list with the default Row, which is Package, so such
    // a row gets the package height instead of an invalid access.
    return m_rows.value(path.row) == Row::Package ? PLVBatchBuyChapterInfoCell::kCellHeight
                                                  : PLVBatchBuyBalanceInfoCell::kCellHeight;
}

// Each known row is filled from the present state, and its cell is remembered in a QPointer for
// the updates made in place. Such a pointer turns null when its cell is deleted, which is why
// those updates test it first.
TableViewCell* PLVMonthlyBuyViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.row < 0 || path.row >= m_rows.size()) {
        Log::debug(kLogTag, "nil");
        return table.dequeueAs<TableViewCell>("default");
    }
    switch (m_rows[path.row]) {
    case Row::Package: {
        auto* cell = table.dequeueAs<PLVBatchBuyChapterInfoCell>("chapterCellIdentifier", m_displayMode);
        cell->setName("monthly.package");
        if (m_item)
            cell->configCell(m_item->money, m_item->sdou, m_item->month);
        cell->adaptDisplayMode();
        m_packageCell = cell;
        return cell;
    }
    case Row::Coupon: {
        auto* cell = table.dequeueAs<PLVBatchBuyBeanCouponInfoCell>("beanCouponCellIdentifier", m_displayMode);
        cell->setName("monthly.coupon");
        // Both facts are handed over, the chosen coupon and whether the model has any, so that
        // "none chosen" and "none to choose" can be told apart. Without a model the second is
        // false.
        cell->monthlyConfigCell(m_coupon, m_model && m_model->hasBeanCoupon());
        // The row tells what the coupon takes off this package, never more than its price.
        if (m_coupon)
            cell->updateInfoValueWithLowPrice(deduction());
        cell->adaptDisplayMode();
        m_couponCell = cell;
        return cell;
    }
    case Row::Balance: {
        auto* cell = table.dequeueAs<PLVBatchBuyBalanceInfoCell>("balanceCellIdentifier", m_displayMode);
        cell->setName("monthly.balance");
        cell->setDelegate([this] { refreshIconStateStart(); });
        // A balance that has not been loaded is shown as such, never as a number that could pass
        // for a real balance.
        if (const UserWallet& wallet = PLVUserManager::sharedInstance().wallet(); wallet.isBalanceKnown())
            cell->configCellWithBalance(wallet.balance(), m_sumPriceValue);
        else
            cell->showBalanceNotLoaded();
        cell->adaptDisplayMode();
        m_balanceCell = cell;
        return cell;
    }
    case Row::AutoRenew: {
        auto* cell = table.dequeueAs<PLVBatchBuyAutoBuyInfoCell>("autoBuyCellIdentifier", m_displayMode);
        cell->setName("monthly.autoRenew");
        // The switch only stores the choice; no price or row depends on it. isAutoRenewMonthly
        // reads it later, and the line below puts it back into the cell after a reload.
        cell->setDelegate([this](bool on) { m_autoRenew = on; });
        cell->configAutoMonthlyBuy(m_autoRenew);
        cell->adaptDisplayMode();
        m_autoRenewCell = cell;
        return cell;
    }
    }
    return table.dequeueAs<TableViewCell>("default");
}

void PLVMonthlyBuyViewController::didSelectRow(int row) {
    // The tap is counted while a purchase runs too; only the report waits for its end.
    if (row < 0 || row >= m_rows.size())
        return;
    // Only the package and coupon rows answer a tap on the row. The balance and auto-renew cells
    // act through the delegates set in cellForRow.
    if (m_rows[row] == Row::Package) {
        reportClickThenEvent(140026, Stat::Click_Monthly_SelectBatch, Stat::PageView_Monthly);
        Log::info(kLogTag, "[包月]-选择批次");
        if (!m_isBuying)
            report(PLVMonthlyBuyResult::SelectPackage);
    } else if (m_rows[row] == Row::Coupon) {
        reportClickThenEvent(140027, Stat::Click_Monthly_SelectCoupon, Stat::PageView_Monthly);
        Log::info(kLogTag, "[包月]-选择豆券");
        if (!m_isBuying)
            report(PLVMonthlyBuyResult::SelectCoupon);
    }
}

// --- Buying ---

void PLVMonthlyBuyViewController::spaceSingleTouchAction() {
    Log::info(kLogTag, "[包月]-退出包月购买界面");
    // Nothing is hidden here: the panel reports Closed and leaves the rest to its owner.
    if (!m_isBuying)
        report(PLVMonthlyBuyResult::Closed);
}

void PLVMonthlyBuyViewController::beforeHideViewController() {
    // Making room for the channel chooser is no end of the purchase.
    if (!m_isGoingToSelectRechargeMethod)
        buyTaskFinished();
}

void PLVMonthlyBuyViewController::buyButtonClickWithType(ButtonState state) {
    // Only Buy and Recharge start a purchase; a tap in any other state, or without a package, ends
    // here too.
    if (m_isBuying || !m_item || (state != ButtonState::Buy && state != ButtonState::Recharge)) {
        Log::info(kLogTag, "[包月]-购买按钮重复点击，还在购买中");
        return;
    }
    // Cleared here as well as in continueBuy, because going on from the alert calls realDoBuyTask
    // directly and never passes through continueBuy.
    m_rechargeSuccess = false;
    // The warning needs a known book and a model that leaves it out. If the book id or the model
    // is missing, the purchase goes on without a question.
    if (m_superViewType == PLVMonthlySuperViewType::Reader && !m_bookId.isEmpty() && m_model &&
        !m_model->bookInfo.isMonthlyBook) {
        Log::info(kLogTag, "[包月]-书" + m_bookName + "不在包月包内");
        showAlertForBookNotInMonthly(state);
        return;
    }
    continueBuy(state);
}

void PLVMonthlyBuyViewController::showAlertForBookNotInMonthly(ButtonState) {
    auto* alert = new PLVUtilAlertView(
        m_displayMode->isNight() ? PLVUtilAlertView::Scheme::Night : PLVUtilAlertView::Scheme::Day, 1);
    alert->setTag(bookNotInMonthlyAlertTag);
    alert->setupWithTitle(curTitle(),
                          localized("StringMonthlyBuyBookNotMonthlyPrefix") + m_bookName +
                              localized("StringMonthlyBuyBookNotMonthlySuffix") +
                              localized("StringMonthlyBuyBookNotMonthlyAppendFinishedReadPage"),
                          QString(), localized("StringCommonCancel"),
                          {localized("StringMonthlyBuyContinueOpen"), localized("StringMonthlyBuyViewMonthlyBooks")});
    // Index 0 is the cancel button and the listed buttons follow from 1, so reordering that list
    // means reordering these cases. The answer may come long after the alert was shown, hence the
    // fresh look at m_isBuying in each case.
    QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [this](int index) {
        const QString book = "[包月]-书" + m_bookName + "不在包月包内, ";
        switch (index) {
        case 0:
            Log::info(kLogTag, book + "用户不买了");
            if (!m_isBuying)
                report(PLVMonthlyBuyResult::Closed);
            return;
        case 1:
            Log::info(kLogTag, book + "用户继续要买");
            reportClickThenEvent(140037, Stat::Click_Monthly_AlertContinueToBuy, Stat::PageView_Monthly);
            // The reader has just said to go on: the purchase starts as the app stands now. One purchase at a time.
            if (!m_isBuying)
                realDoBuyTask(outsideChannelsAllowed());
            return;
        case 2:
            Log::info(kLogTag, book + "用户去包月专区逛");
            reportClickThenEvent(140036, Stat::Click_Monthly_AlertToMonthlyArea, Stat::PageView_Monthly);
            if (!m_isBuying)
                report(PLVMonthlyBuyResult::GotoMonthlyArea);
            return;
        default:
            return;
        }
    });
    alert->show();
}

void PLVMonthlyBuyViewController::continueBuy(ButtonState) {
    if (m_isBuying) {
        return;
    }
    m_rechargeSuccess = false;
    // The network is checked before the login, so that an offline tap gets its toast and no login
    // is asked for.
    if (!PLVNetWorkManager::isReachable()) {
        Log::info(kLogTag, "[包月]-点击购买时无网络");
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    // The channels are offered as the app stood at the tap.
    const bool selectChannel = outsideChannelsAllowed();
    PLVUserManager::sharedInstance().autoCheckLoginOpt(LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel,
                                                       this, [this, selectChannel](LoginGateOutcome outcome) {
                                                           // continueBuy does not set m_isBuying itself, so a
                                                           // purchase may have started while the login was
                                                           // being checked. Without this second test two
                                                           // waiting taps could each start one.
                                                           if (m_isBuying)
                                                               return;
                                                           if (outcome == LoginGateOutcome::OtherUser)
                                                               return report(PLVMonthlyBuyResult::AccountChanged);
                                                           // Any other outcome, a cancelled login among them,
                                                           // ends here and leaves the panel ready for the next
                                                           // tap.
                                                           if (outcome == LoginGateOutcome::SameUser)
                                                               realDoBuyTask(selectChannel);
                                                       });
}

void PLVMonthlyBuyViewController::report(PLVMonthlyBuyResult result) {
    // While a purchase runs the function is empty and the result is dropped, not kept for later,
    // so m_isBuying must be cleared before an end is reported through here. The local copy keeps
    // the function alive even if the owner replaces delegate or destroys the panel during the
    // call; nothing of the panel is touched afterwards.
    if (const auto owner = autoGetDelegate())
        owner(result);
}

} // namespace pelio
