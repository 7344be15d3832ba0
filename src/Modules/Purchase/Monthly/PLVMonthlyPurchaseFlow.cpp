/*
 * Takes the reader from a membership offer to a finished or abandoned purchase, one sliding panel
 * at a time over a single screen. An offer is fetched or handed in, a package is chosen, the buy
 * panel runs the purchase, and the coupon and recharge choosers branch off from it and come back.
 * The offer, package index and coupon id are shared state: panels report through callbacks, the
 * flow updates that state, and the next panel is configured from it before being shown. Every way
 * out goes through finish() or the destructor, which between them run the completion once and
 * close the page view.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/Monthly/PLVMonthlyBatchSelectViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Base/PLVSlidePanelTransView.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

PLVMonthlyPurchaseFlow::PLVMonthlyPurchaseFlow(ViewController& screen, std::optional<MonthlyBook> book,
                                               std::function<void(bool)> completion)
    : QObject(&screen), m_screen(&screen), m_book(std::move(book)), m_completion(std::move(completion)) {}

// After finish() the logging and completion steps here do nothing, because the shown flag is
// already down and the completion has been emptied. They matter when the screen is destroyed with
// the flow still open.
PLVMonthlyPurchaseFlow::~PLVMonthlyPurchaseFlow() {
    logShown(false);
    // show() makes this view without a parent, so the flow has to free it itself.
    if (m_transView)
        m_transView->deleteLater();
    // A screen that goes away mid-flow still hears its answer.
    if (auto completion = std::exchange(m_completion, {}))
        completion(false);
}

// Reduces the network state, the pay code and the parsed data to one OfferResult. Without a
// network the completion runs inside this call, before it returns, so callers must have their own
// state ready beforehand.
void PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
    const QString& bookId, const QObject* owner, std::function<void(const MonthlyPtr&, OfferResult)> completion) {
    if (!PLVNetWorkManager::isReachable())
        return completion(nullptr, OfferResult::NoNetwork);
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    if (!bookId.isEmpty())
        params["bookId"] = bookId;
    // The QPointer is null both when no owner was given and when the owner has since been
    // destroyed. hasOwner tells the two apart: an ownerless request still gets its answer, while
    // one whose owner is gone is dropped without calling the completion.
    PelioPaySDK::getMonthlyInfoWithParams(
        params, [owner = QPointer(const_cast<QObject*>(owner)), hasOwner = owner != nullptr,
                 completion = std::move(completion)](int code, const QJsonValue& data) {
            if (hasOwner && !owner)
                return;
            if (code == PayCode::kIdentityRefused || code == 20001)
                return completion(nullptr, OfferResult::IdentityRefused);
            if (code == PayCode::kNoNetwork)
                return completion(nullptr, OfferResult::NoNetwork);
            // A success code alone is not enough: the data must be an object that parses into a
            // valid model. Success with an array as data, for example, ends as Failed. Received
            // therefore comes with a non-null, valid offer.
            const MonthlyPtr offer =
                code == PayCode::kSuccess && data.isObject() ? PLVMonthlyModel::fromJson(data.toObject()) : nullptr;
            if (!offer || !offer->isValid())
                return completion(nullptr, OfferResult::Failed);
            completion(offer, OfferResult::Received);
        });
}

// Also the way back in after a new login. Passing this as owner drops an answer that arrives once
// the flow has been destroyed.
void PLVMonthlyPurchaseFlow::start() {
    staticGetMonthlyInfoForBook(m_book ? m_book->bookId : QString(), this,
                                [this](const MonthlyPtr& offer, OfferResult result) { offerArrived(offer, result); });
}

void PLVMonthlyPurchaseFlow::offerArrived(const MonthlyPtr& offer, OfferResult result) {
    switch (result) {
    case OfferResult::Received:
        m_offer = offer;
        logShown(true);
        // Nothing is chosen yet: the chooser's back button takes the first package, a tap outside ends the flow.
        m_index = -1;
        showChooser();
        return;
    case OfferResult::NoNetwork:
        PLVToastManager::showNotReachableErrorToastInView();
        return finish(false);
    case OfferResult::IdentityRefused:
        // After the new login the offer is asked for again; a login given up ends the flow.
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::ReportCancel, this, [this](LoginGateOutcome outcome) {
                // Any outcome other than a cancelled login repeats the whole request, so another
                // refusal leads back to the login.
                if (outcome == LoginGateOutcome::Cancelled)
                    return finish(false);
                start();
            });
        return;
    case OfferResult::Failed:
        PLVToastManager::showNoticeToastWithName("StringPurchaseBuyFailure", PLVToastMark::Error);
        return finish(false);
    }
}

// Puts a panel on top in one of three ways. With nothing on screen it slides in after a delay;
// over a different panel it takes that one's place at once; if it is already on top, just its
// frame and colours are refreshed. Callers configure the panel first, since this method passes on
// no offer data.
void PLVMonthlyPurchaseFlow::show(PLVSlidePanelBaseViewController* panel, bool byPush) {
    if (!m_screen)
        return finish(false);
    // One view is shared by all the panels of the flow and handed to each transition, the final
    // slide-out included.
    if (!m_transView)
        m_transView = new PLVSlidePanelTransView(screenBounds());
    panel->view()->setFrame(screenBounds());
    panel->configDisplayMode(m_night);
    const bool mask = !m_notShowMask;
    if (!m_shown || !m_shown->isShown()) {
        // The first panel slides in a moment after it was asked for, as the chapter purchase's does.
        m_slideIn = after(PLVPurchaseManager::kSlideInDelay, this, [this, mask, panel = QPointer(panel)] {
            // By the time this runs, m_shown holds the panel asked for last. If another was
            // requested during the delay, the comparison fails and the earlier panel stays away.
            if (panel && m_screen && m_shown == panel)
                panel->slideIntoViewController(m_screen, m_transView, mask);
        });
    } else if (m_shown != panel) {
        // Panels are kept and reused, so one that comes back, such as the package chooser opened
        // again from the buy panel, may still be attached from its earlier turn. It is detached
        // before it is placed again.
        if (panel->view()->superview())
            panel->view()->removeFromSuperview();
        panel->removeFromParent();
        // Going deeper pushes: chooser to buy panel, buy panel to coupons or recharge channels.
        // Coming back to the buy panel or the package chooser uses the plain show.
        if (byPush)
            panel->pushIntoViewController(m_screen, m_shown, m_transView, mask);
        else
            panel->showInViewController(m_screen, m_shown, m_transView, mask);
    }
    // Set even while the first panel is still waiting to slide in, so being m_shown does not mean
    // being visible. That is why other methods also ask isShown().
    m_shown = panel;
}

// The chooser is built once and its callback set once; the offer and the selected index are passed
// in anew on each call, so a refetched offer appears here too.
void PLVMonthlyPurchaseFlow::showChooser() {
    if (!m_chooser) {
        m_chooser = new PLVMonthlyBatchSelectViewController;
        m_chooser->setParent(this);
        m_chooser->delegate = [this](PLVMonthlyBatchSelectResult result, qint64 index) {
            if (result == PLVMonthlyBatchSelectResult::Closed)
                return finish(false);
            // Must come before showBuyPanel(), which configures its panel from the index and
            // coupon set here. Choosing a package also replaces a coupon picked earlier with the
            // package's own.
            updateMonthlyBatchSelectedIndex(index);
            showBuyPanel();
        };
    }
    m_chooser->configureDataModel(m_offer, m_index);
    show(m_chooser);
}

// Like the chooser, the panel is created once and reconfigured on each call. Its answers come back
// through two callbacks: successDelegate for a completed purchase, delegate for everything else,
// which either opens another panel, refreshes, or ends the flow.
void PLVMonthlyPurchaseFlow::showBuyPanel(bool byPush) {
    if (!m_buyPanel) {
        m_buyPanel = new PLVMonthlyBuyViewController;
        m_buyPanel->setParent(this);
        m_buyPanel->successDelegate = [this](const MonthlyItemPtr& item, MonthlyBuyRetOpts optionBits) {
            bought(item, optionBits);
        };
        m_buyPanel->delegate = [this](PLVMonthlyBuyResult result) {
            switch (result) {
            case PLVMonthlyBuyResult::Success:
                // A purchase that went through comes by the success call.
                return;
            case PLVMonthlyBuyResult::SelectPackage:
                return showChooser();
            case PLVMonthlyBuyResult::SelectCoupon:
                return showCouponChooser();
            case PLVMonthlyBuyResult::GotoMonthlyArea:
                // The flow ends first, so the completion has heard false before the member area
                // opens. finish() frees the object through deleteLater(), which is why
                // gotoMonthlyArea can still be read on the next line.
                finish(false);
                if (gotoMonthlyArea)
                    gotoMonthlyArea();
                else
                    port<MonthlyScreens>().showMonthlyArea();
                return;
            case PLVMonthlyBuyResult::SelectRechargeMethod:
                return showRechargeChooser();
            case PLVMonthlyBuyResult::OfferChanged:
                tryUpdateMonthInfo();
                if (refreshScreen)
                    refreshScreen();
                return;
            case PLVMonthlyBuyResult::Failed:
                // The toast said why; the panel stays, ready to buy again.
                return;
            case PLVMonthlyBuyResult::AccountChanged:
                // The panel is shown again for the account now logged in; over the reader it simply stays.
                if (m_superViewType != PLVMonthlySuperViewType::Reader)
                    showBuyPanel(false);
                if (refreshScreen)
                    refreshScreen();
                return;
            case PLVMonthlyBuyResult::ClearCouponAndSelect:
                // Cleared before the chooser opens, because the chooser is configured with
                // m_couponId and would otherwise show the old coupon as selected.
                updateMonthlyCouponID(CouponId::kNone);
                return showCouponChooser();
            case PLVMonthlyBuyResult::Closed:
            case PLVMonthlyBuyResult::CloseAndReload:
                return finish(false);
            }
        };
    }
    m_buyPanel->configWithModel(m_offer, m_index, m_couponId, m_book ? m_book->bookName : QString(), m_superViewType);
    show(m_buyPanel, byPush);
}

void PLVMonthlyPurchaseFlow::showCouponChooser() {
    if (!m_couponChooser) {
        m_couponChooser = port<PurchaseCouponPanels>().makeCouponChooser();
        // Without a chooser the buy panel simply stays on top. The pointer remains null, so the
        // next request tries to make one again.
        if (!m_couponChooser)
            return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
        m_couponChooser->setParent(this);
        m_couponChooser->setDelegate({this, this});
    }
    m_couponChooser->configureWithType(PLVBeanCouponSelectPanel::kTypeMonthly,
                                       m_offer ? m_offer->beanInfo : QList<BeanCouponPtr>(), m_couponId, false);
    show(m_couponChooser, true);
}

void PLVMonthlyPurchaseFlow::beanCouponSelectResult(int result, qint64 selectId) {
    // Closing the coupon chooser ends the whole flow; it does not lead back to the buy panel.
    if (result == kChooserClosed)
        return finish(false);
    // A coupon that the offer does not list (the no-coupon row among them) means none.
    m_couponId = m_offer && m_offer->getBeanCouponById(selectId) ? selectId : CouponId::kNone;
    showBuyPanel(false);
}

void PLVMonthlyPurchaseFlow::showRechargeChooser() {
    if (!m_buyPanel)
        return;
    // Unlike the other panels, this one is made afresh each time, because the channels, the
    // colours and both callbacks are given at creation.
    if (m_rechargeChooser)
        m_rechargeChooser->deleteLater();
    const RechargeMethods& methods = m_buyPanel->rechargeMethods();
    PLVPurchaseManager::logRechargePageView();
    // The purchase runs on while the reader chooses: a channel goes on with it, back returns to the panel free again,
    // and a tap outside ends the whole flow.
    m_rechargeChooser = port<PurchaseRechargePanels>().makeMonthlyChannelChooser(
        methods.channels, m_night,
        [self = QPointer(this)](int channel) {
            if (!self || !self->m_buyPanel)
                return;
            // The channel is set before the purchase resumes, and the buy panel is back on top by
            // then, so whatever the purchase reports next comes from the visible panel.
            self->m_buyPanel->configRechargeChannel(channel);
            self->show(self->m_buyPanel, false);
            self->m_buyPanel->realDoBuyTask(false);
        },
        [self = QPointer(this)](bool back) {
            if (!self)
                return;
            if (!back || !self->m_buyPanel)
                return self->finish(false);
            self->show(self->m_buyPanel, false);
            self->m_buyPanel->buyTaskFinished();
        });
    if (!m_rechargeChooser) {
        // The purchase is still waiting for a channel at this point. With no chooser to answer it,
        // the panel has to be released here so that the reader can try again.
        m_buyPanel->buyTaskFinished();
        return PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    }
    m_rechargeChooser->setParent(this);
    PLVPurchaseManager::noteRechargeChannelsShown(methods.hasThirdPartyPay);
    show(m_rechargeChooser, true);
}

// Whatever is needed after finish() is copied into locals first, so the notice does not depend on
// the flow's members once the completion has run.
void PLVMonthlyPurchaseFlow::bought(const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
    // The panels close first; the screen then tells of the purchase over its own view.
    if (auto notice = boughtNotice) {
        finish(true);
        notice(item, options);
        return;
    }
    // A missing item counts as 0 days, and for 0 days no trial card appears.
    const qint64 days = item ? item->probationTime : 0;
    const bool night = m_night;
    finish(true);
    // Paid at the store, the trial days are the news; otherwise the purchase is told first, and the days after it.
    if (options.testFlag(MonthlyBuyRetOpt::PaidThroughAppStore)) {
        PLVMonthlyShowController::autoShowAlertForProbation(days, Duration::zero(), night, {});
        return;
    }
    PLVToastManager::showNoticeToastWithName("StringMonthlyPaySuccess", PLVToastMark::Success);
    // The card waits for as long as the toast lasts, so the two do not overlap. With 5 trial days
    // the reader sees the toast and then the card; with 0 days, just the toast.
    PLVMonthlyShowController::autoShowAlertForProbation(days, PLVToastManager::kNoticeDuration, night, {});
}

// Keeps index and coupon in step. An index the offer does not know gives -1 and no coupon, the
// same "nothing chosen" state the flow starts the chooser with.
void PLVMonthlyPurchaseFlow::updateMonthlyBatchSelectedIndex(qint64 index) {
    const MonthlyItemPtr item = m_offer ? m_offer->getItemByIndex(index) : nullptr;
    m_index = item ? item->index : -1;
    m_couponId = item ? item->beanId : CouponId::kNone;
}

// Accepts a coupon only if the current offer lists it, so an id left over from an earlier offer
// turns into none.
void PLVMonthlyPurchaseFlow::updateMonthlyCouponID(qint64 couponId) {
    m_couponId =
        couponId != CouponId::kNone && m_offer && m_offer->getBeanCouponById(couponId) ? couponId : CouponId::kNone;
}

// The offer changed under the reader's purchase: fetched anew, with the package chosen and its own coupon, and shown
// in the panel on top. A login that the server no longer takes is asked for again first.
void PLVMonthlyPurchaseFlow::tryUpdateMonthInfo() {
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        staticGetMonthlyInfoForBook(
            m_book ? m_book->bookId : QString(), this, [this](const MonthlyPtr& offer, OfferResult result) {
                // A refused identity starts the whole method again after the login. Other failures
                // leave the old offer, selection and panel as they were.
                if (result == OfferResult::IdentityRefused)
                    return PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { tryUpdateMonthInfo(); });
                if (result != OfferResult::Received)
                    return;
                m_offer = offer;
                // The order matters, as this call overwrites m_couponId with the package's coupon
                // and the next line checks that value against the new offer. If the reader had
                // picked coupon 7 and the package carries 3, the result is 3 when the offer lists
                // it, otherwise none.
                updateMonthlyBatchSelectedIndex(m_index);
                updateMonthlyCouponID(m_couponId);
                if (m_shown && m_shown->isShown())
                    onMain(this, [this] { configureCurrentViewController(); });
            });
    });
}

// Reconfigures the top panel in place, without a transition. Each pointer is tested before the
// comparison, because a null panel would otherwise match a null m_shown. While the recharge
// chooser is on top, nothing is reconfigured.
void PLVMonthlyPurchaseFlow::configureCurrentViewController() {
    const QString bookName = m_book ? m_book->bookName : QString();
    if (m_couponChooser && m_shown == m_couponChooser)
        m_couponChooser->configureWithType(PLVBeanCouponSelectPanel::kTypeMonthly,
                                           m_offer ? m_offer->beanInfo : QList<BeanCouponPtr>(), m_couponId, false);
    else if (m_buyPanel && m_shown == m_buyPanel)
        m_buyPanel->configWithModel(m_offer, m_index, m_couponId, bookName, m_superViewType);
    else if (m_chooser && m_shown == m_chooser)
        m_chooser->configureDataModel(m_offer, m_index);
}

// The membership's panels are one page view, from the first panel until the flow ends, with a click at either end.
void PLVMonthlyPurchaseFlow::logShown(bool shown) {
    // Keeps begin and end paired: a second call with the same value does nothing, so finish()
    // followed by the destructor logs one hide, and a flow that ended before an offer arrived logs
    // none.
    if (m_loggedShown == shown)
        return;
    m_loggedShown = shown;
    StatExtras extras{{"page", QString::number(static_cast<int>(m_superViewType))}};
    if (m_book && !m_book->bookId.isEmpty())
        extras.insert("bookId", m_book->bookId);
    if (shown) {
        // The page view opens before the show click and closes after the hide click, so both
        // clicks fall within it.
        beginPageView(Stat::PageView_Monthly);
        return reportClick(Stat::Click_Monthly_ShowView, Stat::PageView_Monthly, extras);
    }
    reportClick(Stat::Click_Monthly_HideView, Stat::PageView_Monthly, extras);
    endPageView(Stat::PageView_Monthly);
}

// The single way out for success, cancellation and failure. Calling it again is harmless: the flag
// and the emptied completion stop repeats.
void PLVMonthlyPurchaseFlow::finish(bool bought) {
    logShown(false);
    // A first panel still waiting for its delay would otherwise slide in after the flow had ended.
    m_slideIn.cancel();
    if (m_shown && m_shown->isShown() && m_screen)
        m_shown->slideOutFromViewController(m_screen, m_transView, !m_notShowMask);
    // The member is emptied before the call, so a completion that closes the flow or destroys the
    // screen cannot be run a second time.
    if (auto completion = std::exchange(m_completion, {}))
        completion(bought);
    // Deferred because finish() is often called from a callback stored in a panel that the flow
    // owns; deleting at once would destroy that callback while it runs.
    deleteLater();
}

} // namespace pelio
