/*
 * Builds the membership page and runs joining and renewing from it. The account held by
 * PLVUserManager is the source of the crown, the texts and the place of the privilege row;
 * updateMonthlyInfoToView copies it to the views on loading, when the account reports new
 * membership data and after a purchase. A tap on the pay button passes the network and login
 * checks, fetches an offer and hands it to a purchase flow, which reports success to
 * monthlyBuySuccessWithItem. m_updatingMonthly spans the fetch and keeps a second one out. Loading
 * the page also starts the expiry check, whose alert can lead into the same path.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyVipViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/View/Cells/PLVMonthlyIntroduceCell.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

#include <cmath>

namespace pelio {
namespace {

constexpr char kLogTag[] = "monthly";
// Small screens raise the crown.
constexpr double kTallScreen = 480;
constexpr double kPrivilegeRowHeight = 80;
constexpr double kSpinnerSide = 14;
constexpr double kArrowRoom = 8;

using PurchaseMoney::hundredths;

// What the page shows for each state of the membership.
struct Status {
    const char* crown;
    const char* line;
    const char* dateKey; // empty: no date line
    const char* button;
};

// The switch has no default, so a compiler can warn when a new membership state is added. None
// leaves the switch and takes the return at the end, which also covers a value outside the
// enumeration.
Status statusOf(MonthlyType type) {
    switch (type) {
    case MonthlyType::Member:
        return {"more_user_crown_active_iocn", "StringMonthlyVipOpened", "StringMonthlyValidTo", "StringContinueToPay"};
    case MonthlyType::Expired:
        return {"more_user_crown_disable_iocn", "StringMonthlyVipFailed", "StringWhen", "StringContinueToPay"};
    case MonthlyType::None:
        break;
    }
    return {"more_user_crown_disable_iocn", "StringMonthlyVipUnopen", "", "StringOpenMonthlyVip"};
}

// Reads the account at the moment of the call, so the result can change between loading the page
// and a later refresh.
double privilegeGap() {
    return PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None
               ? PLVMonthlyVipViewController::monthlyNewPrivilegeViewTop
               : PLVMonthlyVipViewController::monthlyPrivilegeViewTop;
}

// Onto the page's own stack; a page outside one opens nothing.
void push(const ViewController& page, ViewController* screen) {
    // Takes the new screen over in both cases: the stack receives it, or it is deleted here.
    // Callers can therefore pass a fresh object without checking for a stack, and must not use the
    // pointer afterwards.
    if (NavigationController* navigation = page.navigationController())
        navigation->pushViewController(screen);
    else
        delete screen;
}

} // namespace

// Observing starts before the view exists, so an account update may arrive ahead of loadView;
// updateMonthlyInfoToView has to cope with that.
PLVMonthlyVipViewController::PLVMonthlyVipViewController() {
    kUserUpdateMonthlyInfoSuccess.observe(this, [this] { updateMonthlyInfoToView(); });
}

void PLVMonthlyVipViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = view()->width();
    const double screen = screenWidth();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabVip"), PLVCustomNavbarItem::back([this] { back(true); }),
                                     PLVCustomNavbarItem{.itemTitleName = localized("StringMonthlyRuleDescription"),
                                                         .itemTitleColor = themeColor("AppCommonThemeColor", 1),
                                                         .itemAction = [this] { gotoMonthlyRule(); }});

    const double crownTop = screenHeight() > kTallScreen ? 104 : 74;
    m_crownImageView = view()->add<ImageView>(QRectF((width - kCrownSide) / 2, crownTop, kCrownSide, kCrownSide));
    m_crownImageView->setName("vip.crown");
    m_monthlyStatusLabel = view()->add<Label>(QRectF(0, m_crownImageView->bottom() + 20, width, 18), QString(),
                                              appFont(18), themeColor("CommonTitleTextColor1", 1), Qt::AlignHCenter);
    m_monthlyStatusLabel->setName("vip.status");
    m_effectiveDateLabel = view()->add<Label>(QRectF(0, m_monthlyStatusLabel->bottom() + 8, width, 14), QString(),
                                              appFont(14), themeColor("WifiViewTitleColor", 1), Qt::AlignHCenter);
    m_effectiveDateLabel->setName("vip.date");

    // With the status line ending at 238, the row starts at 283 for a reader who never joined and
    // at 292 for the others. The pay button is placed 32 under the row as it stands now, at 395 or
    // 404.
    m_monthlyPrivilegeView =
        view()->add<View>(QRectF(0, m_monthlyStatusLabel->bottom() + privilegeGap(), width, kPrivilegeRowHeight));
    m_monthlyPrivilegeView->setName("vip.privileges");
    // The row takes its colours from the purchase panels' table, by day.
    auto mode = std::make_shared<PLVBatchSelectDisplayMode>();
    // The loop index serves as the privilege's type throughout: it picks the frame, comes back
    // through the callback and selects the anchor on the web page. Reordering the buttons
    // therefore changes which section each one opens.
    for (int type = 0; type < PLVMonthlyIntroduceButton::kTypeCount; ++type) {
        auto* button = m_monthlyPrivilegeView->add<PLVMonthlyIntroduceButton>(
            PLVMonthlyIntroduceCell::buttonFrame(type, screen), type,
            [this](int chosen) { buttonClickedWithType(chosen); }, mode);
        button->setName(QString("vip.privilege%1").arg(type));
    }

    m_monthPayButton =
        view()->add<PLVPopSpringButton>(QRectF(60, m_monthlyPrivilegeView->bottom() + 32, width - 120, 44));
    m_monthPayButton->setName("vip.pay");
    m_monthPayButton->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    m_monthPayButton->setCornerRadius(6);
    m_monthPayButton->setTitleColor(Qt::white);
    m_monthPayButton->setFont(appFont(18));
    m_monthPayButton->onClick([this] { monthPayButtonClick(); });
    m_monthPayButtonIndicator = m_monthPayButton->add<Spinner>(Spinner::Style::White);
    // The spinner sits in the middle of the button: 15 above and 15 below its side of 14 fill the
    // height of 44. A change to the button's height needs a new top offset here.
    m_monthPayButtonIndicator->setFrame(
        QRectF((m_monthPayButton->width() - kSpinnerSide) / 2, 15, kSpinnerSide, kSpinnerSide));

    m_seeMonthlyBooksButton =
        view()->add<PLVPopSpringButton>(QRectF((width - 105) / 2, m_monthPayButton->bottom() + 35, 105, 12));
    m_seeMonthlyBooksButton->setName("vip.books");
    m_seeMonthlyBooksButton->setTitle(localized("StringSeeMonthlyBookList"));
    m_seeMonthlyBooksButton->setFont(appFont(12));
    m_seeMonthlyBooksButton->setTitleColor(themeColor("CommonBlueColor", 1));
    // The inset on the right keeps the title clear of the arrow, which is placed flush with the
    // button's right edge.
    m_seeMonthlyBooksButton->setTitleInsets(QMarginsF(0, 0, kArrowRoom, 0));
    m_seeMonthlyBooksButton->onClick([this] { seeMonthlyBookListAction(); });
    const QImage arrow = picture("more_cell_bluearrow");
    const QSizeF arrowSize = pointSize(arrow);
    auto* arrowView = m_seeMonthlyBooksButton->add<ImageView>(
        QRectF(QPointF(m_seeMonthlyBooksButton->width() - arrowSize.width(),
                       (m_seeMonthlyBooksButton->height() - arrowSize.height()) / 2),
               arrowSize),
        arrow);
    // The arrow lies on top of the button, so it must not take touches itself; a tap on it is
    // meant for the link.
    arrowView->setUserInteractionEnabled(false);

    // The labels were created with empty texts and the crown without a picture; this call fills
    // them. It must come after the views are made, since it uses the crown, both labels, the row
    // and the pay button without testing each one.
    updateMonthlyInfoToView();
    autoNoticeMontylyUserExpire();
}

void PLVMonthlyVipViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    // A membership bought or renewed elsewhere shows once the account answers.
    PLVUserManager::sharedInstance().wallet().updateBalance();
}

void PLVMonthlyVipViewController::updateMonthlyInfoToView() {
    // The crown is the first of the refreshed views that loadView creates, and its null pointer
    // stands for a page that has not been loaded. Nothing is lost by returning, because loadView
    // refreshes at its end.
    if (!m_crownImageView)
        return;
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    const Status status = statusOf(user.monthlyType);
    m_crownImageView->setImage(picture(status.crown));
    m_monthlyStatusLabel->setText(localized(status.line));
    m_effectiveDateLabel->setText(*status.dateKey ? localized(status.dateKey) + user.expiredTimeStr() : QString());
    m_monthPayButton->setTitle(localized(status.button));
    // Only the row moves; the button and the link keep their places.
    m_monthlyPrivilegeView->setY(m_monthlyStatusLabel->bottom() + privilegeGap());
}

// --- Pages ---

void PLVMonthlyVipViewController::gotoMonthlyRule() {
    Log::info(kLogTag, "[包月VIP]-查看包月规则");
    reportClick(Stat::Click_Mine_MVIP_Rule, Stat::PageView_MineTab);
    reportEvent(140034);
    push(*this, new PLVPublicWebViewController(localized("StringMonthlyRuleDescription"),
                                               PLVAppInfoManager::sharedInstance().monthlyRuleHost()));
}

void PLVMonthlyVipViewController::seeMonthlyBookListAction() {
    Log::info(kLogTag, "[包月VIP]-去包月专区");
    reportClick(Stat::Click_Mine_MVIP_ToMonthArea, Stat::PageView_MineTab);
    reportEvent(140035);
    push(*this, new PLVMonthlyAreaViewController);
}

// The four privileges share one web page and title; only the anchor derived from the type differs.
void PLVMonthlyVipViewController::buttonClickedWithType(int type) {
    push(*this, new PLVPublicWebViewController(localized("StringMonthlyIntroduce"),
                                               PLVAppInfoManager::sharedInstance().monthlyPrerogativeHost(),
                                               PLVMonthlyIntroduceButton::pageAnchor(type)));
}

// --- Joining and renewing ---

PLVPurchaseManager& PLVMonthlyVipViewController::localPurchaseManager() {
    // The manager is made on first use and then kept. It is held by a QPointer, so if the object
    // is destroyed the pointer reads null and the next call makes and configures a new one.
    if (!m_localPurchaseManager) {
        m_localPurchaseManager = new PLVPurchaseManager(this);
        m_localPurchaseManager->setTargetController(this);
        m_localPurchaseManager->setIsNight(false);
    }
    return *m_localPurchaseManager;
}

// The cheap refusals come first: a fetch already running, no network, then the purchase manager's
// own say. Login is asked for only after these, so a reader without a connection is not sent to
// log in for nothing. The retry after a refused identity and the expiry alert enter here too and
// meet the same checks.
void PLVMonthlyVipViewController::monthPayButtonClick() {
    if (m_updatingMonthly)
        return;
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    if (!localPurchaseManager().canDoAutoShow())
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { fetchOfferAndBuy(); });
}

void PLVMonthlyVipViewController::fetchOfferAndBuy() {
    // Tested again because the flag is not yet set while login is pending. Two taps in that time
    // can both lead here; the first sets the flag and the second stops.
    if (m_updatingMonthly)
        return;
    setPayButtonWaiting(true);
    // The state chooses just the log line and the statistics. The request that follows is the same
    // for joining, reopening and renewing.
    switch (PLVUserManager::sharedInstance().user().monthlyType) {
    case MonthlyType::Expired:
        Log::info(kLogTag, "[包月VIP]-续费开通包月，正在拉取批次");
        reportClickThenEvent(140033, Stat::Click_Mine_MVIP_Reopen, Stat::PageView_MineTab);
        break;
    case MonthlyType::None:
        Log::info(kLogTag, "[包月VIP]-开通包月，正在拉取批次");
        reportClickThenEvent(140031, Stat::Click_Mine_MVIP_Open, Stat::PageView_MineTab);
        break;
    case MonthlyType::Member:
        Log::info(kLogTag, "[包月VIP]-包月续费，正在拉取批次");
        reportClickThenEvent(140032, Stat::Click_Mine_MVIP_Renew, Stat::PageView_MineTab);
        break;
    }
    PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
        QString(), this, [this](const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result) {
            // The reply is passed to onMain before it touches the page, since offerArrived changes
            // views and may open a panel.
            onMain(this, [this, offer, result] { offerArrived(offer, result); });
        });
}

void PLVMonthlyVipViewController::offerArrived(const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result) {
    // Comes before any of the outcomes. The identity retry goes back through monthPayButtonClick,
    // which would return at once if the flag were still set.
    setPayButtonWaiting(false);
    if (offer && result == PLVMonthlyPurchaseFlow::OfferResult::Received) {
        Log::info(kLogTag, "[包月VIP]-包月续费，拉取批次成功，显示批次选择");
        // The button is free again before the chooser covers it: a flow shown a moment ago keeps out the next one.
        if (!localPurchaseManager().autoCheckCanDoNewPurchase())
            return;
        auto* flow = new PLVMonthlyPurchaseFlow(*this, std::nullopt, [page = QPointer(this)](bool) {
            // Whatever happened, the page shows the membership as the account has it now; a page on its way out
            // needs nothing.
            if (page)
                onMain(page, [page] { page->updateMonthlyInfoToView(); });
        });
        flow->setSuperViewType(PLVMonthlySuperViewType::VipPage);
        flow->boughtNotice = [this](const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
            monthlyBuySuccessWithItem(item, options);
        };
        // Unlike the completion handler above, this hook lets the flow refresh the page while it
        // is still going on.
        flow->refreshScreen = [this] { onMain(this, [this] { updateMonthlyInfoToView(); }); };
        flow->gotoMonthlyArea = [this] { seeMonthlyBookListAction(); };
        flow->startWithOffer(offer);
        return;
    }
    // A refused identity is tried again from the start once the login has been renewed. What
    // remains, including a reply marked as received but without an offer, ends in the network
    // toast below.
    if (result == PLVMonthlyPurchaseFlow::OfferResult::IdentityRefused) {
        Log::info(kLogTag, "[包月VIP]-包月续费，拉取批次身份验证失败");
        PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { monthPayButtonClick(); });
        return;
    }
    Log::info(kLogTag, "[包月VIP]-包月续费，拉取批次失败，网络不给力");
    PLVToastManager::showNotReachableErrorToastInView(view());
}

// Keeps the flag, the button and the spinner in step, so the flag should be changed here alone.
// The title is made transparent instead of being removed: a refresh during the wait can set a new
// text, which stays hidden under the spinner until the wait ends.
void PLVMonthlyVipViewController::setPayButtonWaiting(bool waiting) {
    m_updatingMonthly = waiting;
    m_monthPayButton->setTitleColor(waiting ? Qt::transparent : QColor(Qt::white));
    m_monthPayButton->setEnabled(!waiting);
    if (waiting)
        m_monthPayButtonIndicator->startAnimating();
    else
        m_monthPayButtonIndicator->stopAnimating();
}

void PLVMonthlyVipViewController::monthlyBuySuccessWithItem(const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
    onMain(this, [this] { updateMonthlyInfoToView(); });
    PLVUserManager::sharedInstance().wallet().updateBalance();
    // Kept in a member because the alert is answered later, when the item may no longer be at
    // hand. Without an item it becomes 0, which also clears the days of an earlier purchase.
    m_probationTime = item ? item->probationTime : 0;
    // Paid at the store: the member books open at once, and the trial days follow over them.
    if (options.testFlag(MonthlyBuyRetOpt::PaidThroughAppStore)) {
        // The card is requested before the book list is pushed, but its delay of 800 ms lets it
        // appear afterwards, over the new page.
        if (m_probationTime > 0)
            PLVMonthlyShowController::autoShowAlertForProbation(m_probationTime, kProbationDelay, false, {});
        seeMonthlyBookListAction();
        return;
    }
    const std::optional<MonthlyPackage> package =
        item ? std::optional(MonthlyPackage{item->month, item->givenType, item->givenAmount}) : std::nullopt;
    // Without an item the package is empty and the alert is asked for without package details.
    PLVUtilAlertView* alert =
        localPurchaseManager().showMonthlyAlert(package, bookMonthlyAlertTag, MonthlyAlertOption::Succeeded);
    if (!alert)
        return;
    // Any answer brings up the trial days, but only button 0 goes on to the member books. With 7
    // days and index 0 the card shows, OK closes it and the books open; with 0 days the handler
    // runs without a card. The handler can outlive this page, hence the guarded pointer.
    QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [this](int index) {
        // The trial days come first; the member books open when their card is answered, or at once without days.
        PLVMonthlyShowController::autoShowAlertForProbation(m_probationTime, Duration::zero(), false,
                                                            [self = QPointer(this), index] {
                                                                if (self && index == 0)
                                                                    self->seeMonthlyBookListAction();
                                                            });
    });
}

// --- The expiry notice ---

void PLVMonthlyVipViewController::autoNoticeMontylyUserExpire() {
    // Stops early unless the reader is a member now and the notice store says that a notice is
    // due. An expired membership is thus never announced here.
    PLVUserManager& users = PLVUserManager::sharedInstance();
    if (users.user().monthlyType != MonthlyType::Member ||
        users.notices().shouldNoticeMonthlyExpire() == MonthlyExpiryNotice::None)
        return;
    if (!users.user().isMonthlyAutoRenew) {
        onMain(this, [this] { doNoticeMontylyUserExpire(false); });
        return;
    }
    // A renewal that the balance pays for needs no word; one that it cannot pay for is told as such.
    PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
        QString(), this, [this](const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult) {
            // The first package of the offer is taken as the price of the renewal, and a balance
            // equal to it is enough. With a price of 25, a balance of 30 stays silent and one of
            // 20 gives the notice about missing beans. Without an offer or a first package the
            // general expiry notice is shown, since nothing proves that the renewal is covered.
            const MonthlyItemPtr first = offer ? offer->getItemByIndex(0) : nullptr;
            if (first && hundredths(PLVUserManager::sharedInstance().wallet().balance()) >= hundredths(first->sdou))
                return;
            onMain(this, [this, noBeans = first != nullptr] { doNoticeMontylyUserExpire(noBeans); });
        });
}

void PLVMonthlyVipViewController::doNoticeMontylyUserExpire(bool noBeans) {
    // Recorded before the alert is shown, so the notice counts as given however the reader answers
    // it, or if it is never answered.
    PLVUserManager::sharedInstance().notices().udpateAndSaveUserData(UserNoticeKind::MonthlyExpiry);
    auto* alert = new PLVUtilAlertView(PLVUtilAlertView::Scheme::Day);
    alert->setTag(buyMonthlyExpireNoticeAlertTag);
    alert->setupWithTitle(QString(), localized(noBeans ? "StringMonthlyNoBeansForAutoBuy" : "StringMonthlyWillExpired"),
                          QString(), localized("StringContinueGotoMonthly"), {localized("StringToastKnown")});
    QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [this](int index) {
        // Button 0 takes the same way as the pay button. While an offer is already being fetched
        // the answer has no further effect.
        if (index == 0 && !m_updatingMonthly)
            monthPayButtonClick();
    });
    alert->show();
}

} // namespace pelio
