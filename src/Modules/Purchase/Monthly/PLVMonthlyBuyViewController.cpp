#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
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

qint64 hundredths(double amount) {
    return std::llround(amount * 100);
}

bool outsideChannelsAllowed() {
    return PLVAppInfoManager::sharedInstance().needReleaseToUse();
}

} // namespace

PLVMonthlyBuyViewController::PLVMonthlyBuyViewController() : m_displayMode(std::make_shared<PLVBuyDisplayMode>()) {}

PLVMonthlyBuyViewController::~PLVMonthlyBuyViewController() {
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

bool PLVMonthlyBuyViewController::covers(double balance, double price) {
    return hundredths(balance) >= hundredths(price);
}

QString PLVMonthlyBuyViewController::isAutoRenewMonthly() const {
    if (m_autoRenew && outsideChannelsAllowed())
        return "1";
    if (m_payment == MonthlyPayment::Recharge)
        return "2";
    return "0";
}

ButtonState PLVMonthlyBuyViewController::buttonState() const {
    return m_bottomView ? m_bottomView->buyButton()->btnState() : ButtonState::CanNotBuy;
}

// --- Building ---

void PLVMonthlyBuyViewController::initBaseVars() {
    setContentHeight(kBeansHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVMonthlyBuyViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("monthly.panel");
    contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));

    const double width = screenWidth();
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
    updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance());
}

void PLVMonthlyBuyViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    if (initRet() && contentView())
        contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));
    m_displayMode->setNight(night);
    if (m_tableView)
        adaptDisplayModeForSubViews();
}

void PLVMonthlyBuyViewController::adaptDisplayModeForSubViews() {
    m_tableView->setBackgroundColor(m_displayMode->getColor("backgroundColor", 1));
    m_bottomView->adaptDisplayMode();
    m_tableView->reloadData();
}

// --- Configuration ---

void PLVMonthlyBuyViewController::configWithModel(const MonthlyPtr& model, qint64 batchIndex, qint64 couponId,
                                                  const QString& bookName) {
    m_model = model;
    m_bookName = bookName;
    if (model) {
        if (MonthlyItemPtr chosen = model->getItemByIndex(batchIndex))
            m_item = chosen;
        m_coupon = model->getBeanCouponById(couponId);
        m_bookId = model->bookInfo.bookId;
    }
    updateTitle();
    onMain(this, [this] { updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance()); });
    refreshBalance();
}

void PLVMonthlyBuyViewController::updateTitle() {
    const bool never = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
    configCurTitle(localized(never ? "StringMonthlyOpenTitle" : "StringMonthlyRenewTitle"));
}

void PLVMonthlyBuyViewController::refreshBalance() {
    // The row's icon turns while the balance is asked for; the row's own tap asks through requestBalance.
    if (m_balanceCell) {
        const bool wasStarting = std::exchange(m_startingRefresh, true);
        m_balanceCell->refreshBalanceAnimationStart();
        m_startingRefresh = wasStarting;
    }
    requestBalance();
}

void PLVMonthlyBuyViewController::requestBalance() {
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult result) {
        if (m_balanceCell)
            m_balanceCell->refreshBalanceAnimationEnd();
        if (result == BalanceResult::IdentityRefused && !m_isBuying)
            Log::info(kLogTag, "[包月]-后台刷新余额身份验证失败");
        updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance());
    });
}

// --- Prices ---

double PLVMonthlyBuyViewController::deduction() const {
    if (!m_item || !m_coupon)
        return 0;
    return std::min(m_coupon->beanPrice, m_item->sdou);
}

void PLVMonthlyBuyViewController::updatePriceAndBalanceAndBuyState(double balance) {
    if (!m_item) {
        if (m_bottomView)
            m_bottomView->buyButton()->setButtonState(ButtonState::CanNotBuy, false);
        return;
    }
    const double toPay =
        static_cast<double>(std::max<qint64>(hundredths(m_item->sdou) - hundredths(deduction()), 0)) / 100;
    m_payment = covers(balance, toPay) ? MonthlyPayment::Beans : MonthlyPayment::Recharge;
    m_sumPriceValue = m_payment == MonthlyPayment::Beans ? toPay : m_item->money;
    m_rows = layoutRows();
    updateViewHeight();
    if (!m_bottomView)
        return;
    m_bottomView->configCellWithSumPrice(
        m_sumPriceValue, m_payment == MonthlyPayment::Beans ? PLVPurchaseType::Beans : PLVPurchaseType::Monthly);
    // A purchase under way keeps its waiting button, whatever a balance refresh says meanwhile.
    if (!m_isBuying)
        m_bottomView->buyButton()->setButtonState(
            m_payment == MonthlyPayment::Beans ? ButtonState::Buy : ButtonState::Recharge, false);
    m_tableView->reloadData();
    m_tableView->layoutIfNeeded();
}

QList<PLVMonthlyBuyViewController::Row> PLVMonthlyBuyViewController::layoutRows() const {
    QList<Row> rows{Row::Package};
    if (m_payment != MonthlyPayment::Recharge)
        rows += {Row::Coupon, Row::Balance};
    if (outsideChannelsAllowed())
        rows.append(Row::AutoRenew);
    return rows;
}

void PLVMonthlyBuyViewController::updateViewHeight() {
    double height = m_payment == MonthlyPayment::Recharge ? kRechargeHeight : kBeansHeight;
    if (!outsideChannelsAllowed())
        height -= kAutoRenewRowHeight;
    setContentHeight(height);
    if (!initRet() || !contentView())
        return;
    view()->setFrame(screenBounds());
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
    return m_rows.value(path.row) == Row::Package ? PLVBatchBuyChapterInfoCell::kCellHeight
                                                  : PLVBatchBuyBalanceInfoCell::kCellHeight;
}

TableViewCell* PLVMonthlyBuyViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.row < 0 || path.row >= m_rows.size())
        return table.dequeueAs<TableViewCell>("default");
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
        cell->monthlyConfigCell(m_coupon, m_model && m_model->hasBeanCoupon() && m_coupon);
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
        cell->setDelegate([this] {
            if (!m_startingRefresh)
                requestBalance();
        });
        cell->configCellWithBalance(PLVUserManager::sharedInstance().wallet().balance(), m_sumPriceValue);
        cell->adaptDisplayMode();
        m_balanceCell = cell;
        return cell;
    }
    case Row::AutoRenew: {
        auto* cell = table.dequeueAs<PLVBatchBuyAutoBuyInfoCell>("autoBuyCellIdentifier", m_displayMode);
        cell->setName("monthly.autoRenew");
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
    if (m_isBuying)
        return;
    if (m_rows.value(row) == Row::Package)
        report(PLVMonthlyBuyResult::SelectPackage);
    else if (m_rows.value(row) == Row::Coupon)
        report(PLVMonthlyBuyResult::SelectCoupon);
}

// --- Buying ---

void PLVMonthlyBuyViewController::spaceSingleTouchAction() {
    if (!m_isBuying)
        report(PLVMonthlyBuyResult::Closed);
}

void PLVMonthlyBuyViewController::buyButtonClickWithType(ButtonState state) {
    if (m_isBuying || !m_item)
        return;
    if ((state == ButtonState::Buy || state == ButtonState::Recharge) &&
        m_superViewType == PLVMonthlySuperViewType::Reader && !m_bookId.isEmpty() && m_model &&
        !m_model->bookInfo.isMonthlyBook) {
        Log::info(kLogTag, "[包月]-书" + m_bookName + "不在包月包内");
        showAlertForBookNotInMonthly(state);
        return;
    }
    continueBuy(state);
}

void PLVMonthlyBuyViewController::showAlertForBookNotInMonthly(ButtonState state) {
    auto* alert = new PLVUtilAlertView(
        m_displayMode->isNight() ? PLVUtilAlertView::Scheme::Night : PLVUtilAlertView::Scheme::Day, 1);
    alert->setTag(bookNotInMonthlyAlertTag);
    alert->setupWithTitle(curTitle(),
                          localized("StringMonthlyBuyBookNotMonthlyPrefix") + m_bookName +
                              localized("StringMonthlyBuyBookNotMonthlySuffix") +
                              localized("StringMonthlyBuyBookNotMonthlyAppendFinishedReadPage"),
                          QString(), localized("StringCommonCancel"),
                          {localized("StringMonthlyBuyContinueOpen"), localized("StringMonthlyBuyViewMonthlyBooks")});
    QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [this, state](int index) {
        const QString book = "[包月]-书" + m_bookName + "不在包月包内, ";
        switch (index) {
        case 0:
            Log::info(kLogTag, book + "用户不买了");
            if (!m_isBuying)
                report(PLVMonthlyBuyResult::Closed);
            return;
        case 1:
            Log::info(kLogTag, book + "用户继续要买");
            reportClick(140037, "ios_click_monthly_alertcontinuetobuy", "ios_pv_monthly");
            // The button may have changed while the alert was up; the tap goes on as it was meant.
            if (!m_isBuying)
                continueBuy(state);
            return;
        case 2:
            Log::info(kLogTag, book + "用户去包月专区逛");
            reportClick(140036, "ios_click_monthly_alerttomontharea", "ios_pv_monthly");
            if (!m_isBuying)
                report(PLVMonthlyBuyResult::GotoMonthlyArea);
            return;
        default:
            return;
        }
    });
    alert->show();
}

void PLVMonthlyBuyViewController::continueBuy(ButtonState state) {
    if (state == ButtonState::Recharge) {
        report(PLVMonthlyBuyResult::GoToRecharge);
        return;
    }
    if (state == ButtonState::Buy)
        realDoBuyTask();
}

void PLVMonthlyBuyViewController::realDoBuyTask() {
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return;
    }
    if (m_item->isMonthOverLimit) {
        PLVToastManager::showNoticeToastWithName("StringToastLoadingBuyMonthlyExceedMax", PLVToastMark::Error);
        return;
    }
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["bookId"] = m_bookId;
    params["month"] = QString::number(m_item->month);
    // The package's price, not lowered by the coupon: the server takes the coupon off itself.
    params["price"] = QString::number(m_item->sdou, 'f', 1);
    params["givenType"] = QString::number(m_item->givenType);
    params["givenAmount"] = QString::number(m_item->givenAmount);
    params["monthlyAutoRenewSwitch"] = isAutoRenewMonthly();
    params["beanId"] = QString::number(m_coupon ? m_coupon->beanId : CouponId::kNone);
    Log::info(kLogTag, QString("[包月]-开始购买 %1 个月").arg(m_item->month));
    buyTaskStarted();
    PelioPaySDK::buyMonthlyWithParams(params, [self = QPointer(this)](int code, const QJsonValue& data) {
        if (self)
            self->handleBuyResult(code, data);
    });
}

void PLVMonthlyBuyViewController::buyTaskStarted() {
    m_isBuying = true;
    m_bottomView->buyButton()->setButtonState(ButtonState::Wait, false);
}

void PLVMonthlyBuyViewController::buyTaskFinished() {
    m_isBuying = false;
    updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance());
}

void PLVMonthlyBuyViewController::handleBuyResult(int code, const QJsonValue& data) {
    const MonthlyItemPtr bought = m_item;
    switch (code) {
    case PayCode::kSuccess: {
        if (m_coupon && m_model)
            m_model->removeUsedBeanCoupon(m_coupon->beanId);
        m_coupon.reset();
        if (data["balance"].isDouble())
            PLVUserManager::sharedInstance().wallet().setBalanceTo(jsonReal(data["balance"]));
        m_isBuying = false;
        // The account tells the new state of the membership; the owner hears of the purchase at once.
        PLVUserManager::sharedInstance().wallet().updateBalance();
        if (delegate)
            delegate(PLVMonthlyBuyResult::Bought, bought);
        return;
    }
    case SpendCode::kPriceUp:
        if (m_item && data["sdou"].isDouble())
            m_item->sdou = jsonReal(data["sdou"]);
        buyTaskFinished();
        m_priceUp = after(kPriceUpDelay, this, [this] {
            PLVToastManager::showNoticeToastWithName("StringMonthlyPriceUp", PLVToastMark::Error);
            if (refetchOffer)
                refetchOffer();
        });
        return;
    case SpendCode::kBalanceShort:
        buyTaskFinished();
        PLVToastManager::showNoticeToastWithName("StringToastBalanceShortage", PLVToastMark::Error);
        refreshBalance();
        return;
    case 20248:
        buyTaskFinished();
        PLVToastManager::showNoticeToastWithName("StringToastLoadingBuyMonthlyExceedMax", PLVToastMark::Error);
        return;
    case 20232:
        buyTaskFinished();
        PLVToastManager::showNoticeToastWithName("StringPruchaseAccountFreeze", PLVToastMark::Error);
        return;
    case PayCode::kNoNetwork:
        buyTaskFinished();
        PLVToastManager::showNotReachableErrorToastInView();
        return;
    case PayCode::kIdentityRefused:
    case 20001:
        // The panel is free again before the login screen shows, so that cancelling it leaves a panel that closes;
        // the purchase is not tried again by itself.
        buyTaskFinished();
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::ReportCancel | LoginGateOption::ReportOtherUser, this,
            [this](LoginGateOutcome outcome) {
                if (outcome == LoginGateOutcome::OtherUser)
                    report(PLVMonthlyBuyResult::AccountChanged);
            });
        return;
    default:
        buyTaskFinished();
        PLVToastManager::showNoticeToastWithName("StringPurchaseBuyFailure", PLVToastMark::Error);
        return;
    }
}

void PLVMonthlyBuyViewController::report(PLVMonthlyBuyResult result) {
    if (delegate)
        delegate(result, m_item);
}

} // namespace pelio
