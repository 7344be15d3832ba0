// The purchase panel's price, balance and button: the sum after the coupon, the balance row and its refresh, the
// notice after a recharge paid elsewhere, and the state of the confirm button.
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr char kLogTag[] = "purchase";
constexpr char kNoticeColor[] = "#70a7e3";
// With no network there is no reply to stop the refresh icon, so it is stopped after this pause
// instead.
constexpr Duration kOfflineAnimationEnd{400};
// Taken off the wait so that the stop comes shortly before a turn is complete, not after the next
// one has begun.
constexpr Duration kStopBeforeTurnEnds{50};

} // namespace

// Brings sumPriceValue up to date from the price and the chosen coupon. An unknown price gives 0
// and no coupon counts as a coupon of 0. The cells and the button read only the stored sum, so
// this has to run before showDisplay whenever the price or coupon has changed.
void PLVBuyViewController::minusBeanCouponPrice() {
    sumPriceValue = m_purPrice ? PurchaseMoney::payable(*m_purPrice, beanModel ? beanModel->beanPrice : 0) : 0;
}

// The tip needs both a purchase that mayBuy refuses and a recommended chapter count; -1 stands for
// no count.
bool PLVBuyViewController::isShowRecommondTip() const {
    return !PurchaseMoney::mayBuy(isBalanceKnown(), currentBalance(), sumPriceValue) &&
           recommendMatchChapterCount != -1;
}

// The sum is worked out at once, but the drawing goes through onMain with the balance captured by
// value, so the figure drawn is the one the caller passed in.
void PLVBuyViewController::updatePriceAndBalanceAndBuyState(double balance, bool animated) {
    minusBeanCouponPrice();
    onMain(this, [this, balance, animated] { showDisplay(balance, animated); });
}

// Redraws whichever cells exist from the stored sum and the given balance. The button comes last.
void PLVBuyViewController::showDisplay(double balance, bool animated) {
    if (m_beanCell && m_purPrice) {
        const double coupon = beanModel ? beanModel->beanPrice : 0;
        // The coupon row never shows more than the price: a coupon of 5 on a price of 3 shows 3,
        // on a price of 8 it shows 5.
        m_beanCell->updateInfoValueWithLowPrice(*m_purPrice > coupon ? coupon : *m_purPrice);
    }
    if (m_bottomView)
        m_bottomView->configCellWithSumPrice(sumPriceValue, PLVPurchaseType::Beans);
    if (m_chapterCell) {
        m_chapterCell->sumPrice = sumPriceValue;
        m_chapterCell->updateChapterCountAndPrice(m_chapterCell->chapterCount.value_or(1), m_chapterCell->priceValue);
    }
    // A balance that has not been loaded gets its own display, so that it is not mistaken for a
    // real figure.
    if (m_balanceCell && isBalanceKnown())
        m_balanceCell->configCellWithBalance(balance, sumPriceValue);
    else if (m_balanceCell)
        m_balanceCell->showBalanceNotLoaded();
    updateButtonState(balance, animated);
}

// Chooses the button's state in a fixed order: a running purchase first, then the recharge notice,
// then whether the balance covers the sum.
void PLVBuyViewController::updateButtonState(double balance, bool animated) {
    if (!m_bottomView)
        return;
    PLVBuyButton* button = m_bottomView->buyButton();
    button->isMigu = false;
    // A purchase on its way keeps the button waiting, whatever a refresh finds meanwhile.
    if (isBusy()) {
        // Set only on a change, so that repeated refreshes do not start the waiting state anew.
        if (button->btnState() != ButtonState::Wait)
            button->setButtonState(ButtonState::Wait, animated);
        return;
    }
    const bool short_ = !PurchaseMoney::mayBuy(isBalanceKnown(), balance, sumPriceValue);
    // While the recharge notice is up and the money is still short, the button is locked and does
    // not offer another recharge.
    if (short_ && m_noticeView) {
        button->setButtonState(ButtonState::CanNotBuy, animated);
        m_bottomView->setDisabled(true);
        return;
    }
    // Once the balance is enough the notice has served its purpose and is taken away. This cannot
    // go round in circles: autoShowRefreshBalanceNotice calls back here only during a purchase,
    // and that case has already returned above.
    if (!short_)
        onMain(this, [this] { autoShowRefreshBalanceNotice(false); });
    button->setButtonState(short_ ? ButtonState::Recharge : ButtonState::Buy, animated);
    m_bottomView->setDisabled(false);
}

// Adds or removes the notice, sets the button to match, then moves the table and resizes the
// panel. Showing it twice reuses the same view and only sets its text again.
void PLVBuyViewController::autoShowRefreshBalanceNotice(bool show) {
    onMain(this, [this, show] {
        if (!contentView())
            return;
        if (show && !m_noticeView) {
            m_noticeView =
                contentView()->add<PLVNoticeView>(QRectF(0, titleBarHeight(), screenWidth(), PLVNoticeView::kHeight));
            m_noticeView->setName("purchase.notice");
        }
        if (show) {
            m_noticeView->configViewWithStaticText(localized("StringThirdPartyPay_UpdateNotice"), kNoticeColor);
        } else if (m_noticeView) {
            m_noticeView->discard();
            m_noticeView = nullptr;
        }
        if (!m_tableView)
            return;
        // updateButtonState keeps the button waiting during a purchase, so the choice is left to
        // it.
        if (isBusy()) {
            updateButtonState(currentBalance(), false);
        } else if (m_noticeView) {
            m_bottomView->buyButton()->setButtonState(ButtonState::CanNotBuy, true);
            m_bottomView->setDisabled(true);
        } else {
            const bool short_ = !PurchaseMoney::mayBuy(isBalanceKnown(), currentBalance(), sumPriceValue);
            m_bottomView->buyButton()->setButtonState(short_ ? ButtonState::Recharge : ButtonState::Buy, false);
            m_bottomView->setDisabled(false);
        }
        // The shift is measured from where the table is now, so a repeated call gives 0 and
        // changes nothing. With a title bar of 44, a notice height of 30 and the table at 44, the
        // shift is 30; when the notice height is 0 again it is -30 and undoes the first.
        const double shift = titleBarHeight() + noticeHeight() - m_tableView->y();
        if (shift == 0)
            return;
        m_tableView->setY(m_tableView->y() + shift);
        setContentHeight(contentHeight() + shift);
        QRectF frame = contentView()->frame();
        // The top edge moves up by as much as the height grows, which keeps the panel's bottom
        // edge in place.
        contentView()->setFrame(frame.x(), frame.y() - shift, frame.width(), frame.height() + shift);
    });
}

// --- Refreshing the balance ---

void PLVBuyViewController::refreshIconStateStart() {
    if (!PLVNetWorkManager::isReachable()) {
        Log::info(kLogTag, "[书籍购买]-刷新余额无网络");
        PLVToastManager::showNotReachableErrorToastInView(view());
        m_refreshEnd = after(kOfflineAnimationEnd, this, [this] { refreshBalanceAnimationEnd(); });
        return;
    }
    Log::info(kLogTag, "[书籍购买]-刷新余额");
    // The click is reported when the reply arrives, whatever its result; a tap without network has
    // returned above and is not reported.
    updateUserBalance([this](BalanceResult result) {
        onMain(this, [this, result] { refreshCompletion(result); });
        reportClick("ios_click_buy_refreshba", "ios_pv_buy", {{"bookId", bookId}});
    });
}

// Ends the icon's rotation whatever the result. If the identity was refused, a login is asked for,
// and true makes the refresh run again afterwards for the same user.
void PLVBuyViewController::refreshCompletion(BalanceResult result) {
    refreshBalanceAnimationEnd();
    tellBalanceRefresh(result, [this] {
        Log::info(kLogTag, "[书籍购买]-刷新余额，用户身份失败，需要登录");
        checkLoginAfterIdentityFailure(true);
    });
}

// Without network the completion runs before this returns; otherwise it runs when the wallet
// answers. It is called without a check, so it must hold a function.
void PLVBuyViewController::updateUserBalance(std::function<void(BalanceResult)> completion) {
    if (!PLVNetWorkManager::isReachable())
        return completion(BalanceResult::Failed);
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this, completion](BalanceResult result) {
        // Only a successful update redraws the panel; after a failure the earlier figures stay on
        // screen.
        if (result == BalanceResult::Updated) {
            const double balance = currentBalance();
            minusBeanCouponPrice();
            onMain(this, [this, balance] { showDisplay(balance, false); });
        }
        completion(result);
    });
}

void PLVBuyViewController::checkLoginAfterIdentityFailure(bool refreshAgain) {
    PLVUserManager::sharedInstance().autoCheckLoginOpt(LoginGateOption::IdentityFailed |
                                                           LoginGateOption::ReportOtherUser,
                                                       this, [this, refreshAgain](LoginGateOutcome outcome) {
                                                           if (outcome == LoginGateOutcome::SameUser) {
                                                               if (refreshAgain)
                                                                   refreshIconStateStart();
                                                               return;
                                                           }
                                                           // A login that ends in neither the same nor another
                                                           // user leaves the panel as it is.
                                                           if (outcome != LoginGateOutcome::OtherUser)
                                                               return;
                                                           updateButtonState(currentBalance(), true);
                                                           // The offer is fetched again for the new user.
                                                           report(PLVBuyResult::IdentityFailed);
                                                       });
}

void PLVBuyViewController::refreshBalanceAnimationEnd() {
    // A missing refresh time means that nothing is turning, so there is nothing to stop.
    if (!m_balanceCell || !m_balanceCell->refreshTime())
        return;
    // The icon is stopped near the end of a turn, so that it does not halt halfway. With a turn of
    // 1000 and 1300 gone by, it is 300 into the turn and waits 1000 - 300 - 50 = 650. At 970 into
    // the turn the wait would be -20, so it stops at once.
    const qint64 turn = PLVBatchBuyBalanceInfoCell::refreshSingleTime.count();
    const qint64 intoTurn = (Clock::uptime() - *m_balanceCell->refreshTime()).count() % turn;
    const Duration wait(turn - intoTurn - kStopBeforeTurnEnds.count());
    // The cell may be destroyed before the timer fires, so the timer holds it weakly and checks
    // it.
    QPointer<PLVBatchBuyBalanceInfoCell> cell = m_balanceCell;
    if (wait <= Duration(0))
        return cell->stopRefreshRotation();
    m_refreshEnd = after(wait, this, [cell] {
        if (cell)
            cell->stopRefreshRotation();
    });
}

} // namespace pelio
