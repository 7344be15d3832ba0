/*
 * Shows the membership web page and, to a reader who is not a member, a bar whose button leads to
 * the purchase. A tap passes the login check, fetches an offer and hands it to a
 * PLVMonthlyPurchaseFlow, whose boughtNotice reloads the page and hides the bar. m_updatingMonthly
 * holds off further taps while the offer is on its way. m_webviewHeight, measured once in
 * viewDidLoad, is the full height from which the bar's share is taken.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Web/WebView.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

PLVMonthlyAreaViewController::PLVMonthlyAreaViewController() {
    showTitleView(localized("StringMonthlyBookList"));
}

// Put together anew for each load rather than kept, so a reload takes the host and the static
// parameters as they are at that moment.
QString PLVMonthlyAreaViewController::pageUrl() const {
    return PLVUrlManager::sharedInstance().appendingStaticParamsWithOriginUrl(
        PLVAppInfoManager::sharedInstance().monthlyAreaHost());
}

void PLVMonthlyAreaViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    loadWebViewWithUrlString(pageUrl());
    // Read before the bar takes its share. Later heights are all reckoned from this figure; read
    // afterwards, it would already lack the bar's 48 and the page would lose them twice.
    m_webviewHeight = webView()->height();
    if (PLVUserManager::sharedInstance().user().monthlyType != MonthlyType::Member &&
        PLVAppInfoManager::sharedInstance().supportMonthly()) {
        creatBottomView();
        webView()->setHeight(m_webviewHeight - kBottomViewHeight);
    }
    // The notice may come whether or not the bar was made above; the handler copes with both.
    kUserUpdateMonthlyInfoSuccess.observe(this, [this] { updateMonthlyInfoSuccess(); });
}

void PLVMonthlyAreaViewController::viewWillAppear(bool animated) {
    PLVBookBaseWebViewController::viewWillAppear(animated);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    if (takePageExpiry())
        loadWebViewWithUrlString(pageUrl());
}

void PLVMonthlyAreaViewController::creatBottomView() {
    const double width = screenWidth();
    m_bottomView = view()->add<View>(QRectF(0, screenHeight() - kBottomViewHeight, width, kBottomViewHeight));
    m_bottomView->setName("monthlyArea.bar");
    m_bottomView->setBackgroundColor(Qt::black);
    m_bottomView->setAlpha(0.8);
    // On a screen 375 wide the label gets 375 - 15 - 80 - 15 = 265 and ends at 280, just where the
    // button begins.
    m_bottomView->add<Label>(QRectF(15, 0, width - 15 - kButtonWidth - 15, kBottomViewHeight),
                             localized("StringMonthlyTipTitle"), appFont(14), Qt::white);
    // Centred in the bar: (48 - 28) / 2 leaves 10 above and 10 below.
    m_monthPayButton = m_bottomView->add<PLVPopSpringButton>(
        QRectF(width - kButtonWidth - 15, (kBottomViewHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight));
    m_monthPayButton->setName("monthlyArea.join");
    m_monthPayButton->setFont(appFont(14));
    m_monthPayButton->setTitleColor(Qt::white);
    m_monthPayButton->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    m_monthPayButton->setCornerRadius(6);
    m_monthPayButton->onClick([this] { monthPayButtonClick(); });
    // Comes last because it writes to the button without checking that there is one.
    updateButtonTitle();
}

void PLVMonthlyAreaViewController::updateButtonTitle() {
    // A reader whose membership has lapsed continues it; one who never joined joins.
    m_monthPayButton->setTitle(localized(PLVUserManager::sharedInstance().user().monthlyType != MonthlyType::None
                                             ? "StringContinueGotoMonthly"
                                             : "StringGotoMonthly"));
}

void PLVMonthlyAreaViewController::updateMonthlyInfoSuccess() {
    // There is no bar yet when the reader was a member at loading or the membership was not
    // supported. It is made even if it is hidden at once, because the lines below and
    // updateButtonTitle use it unchecked.
    if (!m_bottomView)
        creatBottomView();
    const bool member = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::Member;
    m_bottomView->setHidden(member);
    // Set from the full height, not by taking 48 off the present one, so repeated notices do not
    // shrink the page step by step.
    webView()->setHeight(member ? m_webviewHeight : m_webviewHeight - kBottomViewHeight);
    updateButtonTitle();
}

void PLVMonthlyAreaViewController::monthPayButtonClick() {
    if (m_updatingMonthly)
        return;
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    // A flow opened a moment ago has not yet covered the bar.
    if (!purchaseManager().canDoAutoShow())
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        // Set only after the login check has let the reader through: a login that is given up
        // leaves the button working.
        m_updatingMonthly = true;
        PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
            QString(), this, [this](const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result) {
                // The answer is handled on the main thread, since it touches views and may start a
                // flow.
                onMain(this, [this, offer, result] { offerArrived(offer, result); });
            });
    });
}

void PLVMonthlyAreaViewController::offerArrived(const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result) {
    // Cleared ahead of every way out below. The retry after a login depends on it too, as
    // monthPayButtonClick returns at once while the flag is set.
    m_updatingMonthly = false;
    if (offer && result == PLVMonthlyPurchaseFlow::OfferResult::Received) {
        // Asked again although the tap already asked the manager: another purchase may have begun
        // while the offer was being fetched.
        if (!purchaseManager().autoCheckCanDoNewPurchase())
            return;
        auto* flow = new PLVMonthlyPurchaseFlow(*this, std::nullopt, [](bool) {});
        flow->boughtNotice = [this](const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
            monthlyBuySuccessWithItem(item, options);
        };
        flow->startWithOffer(offer);
        return;
    }
    // After a new login of the same reader the button's work starts over.
    if (result == PLVMonthlyPurchaseFlow::OfferResult::IdentityRefused)
        return PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { monthPayButtonClick(); });
    PLVToastManager::showNotReachableErrorToastInView(view());
}

// Made at first use. The QPointer turns null if the manager is destroyed, and the next call then
// makes a new one.
PLVPurchaseManager& PLVMonthlyAreaViewController::purchaseManager() {
    if (!m_purchaseManager) {
        m_purchaseManager = new PLVPurchaseManager(this);
        m_purchaseManager->setTargetController(this);
    }
    return *m_purchaseManager;
}

void PLVMonthlyAreaViewController::monthlyBuySuccessWithItem(const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
    if (m_bottomView)
        m_bottomView->setHidden(true);
    // The bar's space is given back here, without waiting for the account's notice.
    webView()->setHeight(m_webviewHeight);
    // The books are free now: the page shows them so.
    loadWebViewWithUrlString(pageUrl());
    PLVUserManager::sharedInstance().wallet().updateBalance();
    // A purchase may come without a package: it then counts as no trial days, and the alert below
    // is shown without package details.
    const qint64 days = item ? item->probationTime : 0;
    // Paid at the store, the trial days are the news; otherwise they follow the answer to the purchase's alert.
    if (options.testFlag(MonthlyBuyRetOpt::PaidThroughAppStore))
        return PLVMonthlyShowController::autoShowAlertForProbation(days, Duration::zero(), false, {});
    const std::optional<MonthlyPackage> package =
        item ? std::optional(MonthlyPackage{item->month, item->givenType, item->givenAmount}) : std::nullopt;
    PLVUtilAlertView* alert = purchaseManager().showMonthlyAlert(
        package, kBookMonthlyAlertTag, MonthlyAlertOption::Succeeded | MonthlyAlertOption::OtherButtons);
    // When no alert was shown there is no answer to wait for, and the trial days are not told.
    if (alert)
        QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [days](int) {
            PLVMonthlyShowController::autoShowAlertForProbation(days, Duration::zero(), false, {});
        });
}

} // namespace pelio
