/*
 * Shows the page on which a user logs out, then either logs in again or goes on as a visitor. Both
 * buttons pass through logOut(), which runs their follow-up as its completion; the ways back leave
 * without a logout. All routes end in backToRootVC(), where m_hasReturned lets the first caller
 * through, since several signals can report the same end. m_isLoggingOut keeps a second logout
 * from starting and holds off the swipe and the Escape key meanwhile.
 */
#include "Modules/Account/PLVExitViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Modules/Account/AccountNotifications.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

// Numbered events of the analytics service.
constexpr int kEventPageShown = 170001;
constexpr int kEventBack = 170004;
constexpr int kEventLogin = 170005;
constexpr int kEventReturned = 170006;
constexpr int kEventVisitor = 170007;

constexpr QRectF kBackFrame(0, 20, 100, 44);
// Left, top, right, bottom: in the 100 by 44 button this leaves a square of 22 for the picture,
// while the whole frame takes the tap.
constexpr QMarginsF kBackImageInsets(11, 11, 67, 11);
constexpr QSizeF kOwlSize(240, 160);
constexpr double kOwlTop = 80;
constexpr double kTipGap = 32;
constexpr double kTipHeight = 18;
constexpr double kDetailGap = 20;
constexpr double kDetailSideMargin = 28;
constexpr double kDetailHeight = 60;
constexpr double kDetailLineSpacing = 8;
constexpr QSizeF kLoginSize(200, 40);
constexpr QSizeF kVisitorSize(200, 14);
// The smallest phones have less room under the tips.
constexpr double kShortScreenHeight = 480;
// The edge swipe starts as near the left edge as the stack's own, and goes back once past the middle.
constexpr double kSwipeEdge = 24;

QColor hex(const char* text) {
    return QColor(QString::fromLatin1(text));
}

// The page's own click first, then the numbered event.
void record(const QString& click, int analyticsEvent) {
    reportClick(click, Stat::PageView_UserExit);
    reportEvent(analyticsEvent);
}

QRectF centred(double width, double top, double height) {
    // On a screen 320 wide, a width of 240 starts at x 40.
    return {(screenWidth() - width) / 2, top, width, height};
}

} // namespace

PLVExitViewController::~PLVExitViewController() {
    // The page view begins in viewDidLoad(), so a page that was never loaded has none to end.
    if (isViewLoaded())
        endPageView(Stat::PageView_UserExit);
}

void PLVExitViewController::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    setupViews();

    auto* back = view()->add<Button>(kBackFrame);
    back->setName("exit.back");
    back->setImage(picture("more_login_icon_back"));
    back->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    back->setImageInsets(kBackImageInsets);
    back->onClick([this] { backAction(); });

    auto* swipe = view()->addGesture<PanGesture>(
        [this](PanGesture& pan) {
            // On a view 320 wide, the finger must have moved more than 160 to the right when it
            // lifts. A shorter swipe does nothing.
            if (pan.state() == GestureState::Ended && pan.translation().x() > view()->width() / 2 && !m_isLoggingOut)
                backAction();
        },
        Axis::Horizontal);
    swipe->setHasPriority(true);
    swipe->shouldReceiveTouch = [this](const Touch& touch) { return touch.locationIn(view()).x() < kSwipeEdge; };
    // A drag to the left is turned down at the start, so it does not count as this gesture.
    swipe->shouldBegin = [swipe] { return swipe->translation().x() > 0; };

    // Both notices lead to the same return, whether or not the user logged in. The closure given
    // to showLoginView() may report the same closing again, which backToRootVC() ignores.
    kUserCloseLoginView.observe(this, [this] { backToRootVC(); });
    kUserLoginSuccessCloseLoginView.observe(this, [this] { backToRootVC(); });

    beginPageView(Stat::PageView_UserExit);
    reportEvent(kEventPageShown);
}

// The stack's swipe would lead back to the settings alone, past the page's own way back, which also tells the
// statistics; the page's own swipe takes that way instead.
void PLVExitViewController::didMoveToParent(ViewController* parent) {
    // Gives null when the page is taken out of its parent, or when the parent is no navigation
    // stack.
    auto* navigation = qobject_cast<NavigationController*>(parent);
    if (!navigation)
        return;
    // The swipe is switched off each time the stack reports this page as shown, not once at the
    // start. With this page as context, the connection ends when the page is destroyed.
    connect(navigation, &NavigationController::didShowViewController, this, [this, navigation](ViewController* shown) {
        if (shown == this)
            navigation->backSwipeGesture()->setEnabled(false);
    });
}

bool PLVExitViewController::keyPressed(Qt::Key key) {
    if (key != Qt::Key_Escape)
        return false;
    if (!m_isLoggingOut)
        backAction();
    // Escape counts as handled even during a logout, when it does nothing, so that it is not
    // passed on.
    return true;
}

void PLVExitViewController::setupViews() {
    const double width = view()->width();
    // Each top below builds on the one before. With the normal gaps the login button starts at 410
    // and the visitor button ends at 496, past the bottom of a screen 480 high; with the short
    // ones they are at 390 and 466.
    const bool isShortScreen = screenHeight() <= kShortScreenHeight;

    auto* owl = view()->add<ImageView>(centred(kOwlSize.width(), kOwlTop, kOwlSize.height()), picture("exitvc_owl"));

    const double tipTop = owl->frame().bottom() + kTipGap;
    view()->add<Label>(QRectF(0, tipTop, width, kTipHeight), localized("StringSettingNotExitTip"), appFont(18),
                       hex("#333333"), Qt::AlignHCenter);

    const double detailTop = tipTop + kTipHeight + kDetailGap;
    auto* detail =
        view()->add<Label>(QRectF(kDetailSideMargin, detailTop, width - 2 * kDetailSideMargin, kDetailHeight),
                           localized("StringSettingNotExitDetailTip"), appFont(12), hex("#b2b2b2"), Qt::AlignHCenter);
    detail->setNumberOfLines(0);
    detail->setLineSpacing(kDetailLineSpacing);

    const double loginTop = detailTop + kDetailHeight + (isShortScreen ? 20 : 40);
    auto* login = view()->add<PLVPopSpringButton>(centred(kLoginSize.width(), loginTop, kLoginSize.height()));
    login->setName("exit.login");
    login->setTitle(localized("StringMoreTabLogin"));
    login->setFont(appFont(18));
    login->setTitleColor(Qt::white);
    login->setBackgroundColor(hex("#00c98d"));
    login->setCornerRadius(6);
    login->onClick([this] { loginAction(); });

    const double visitorTop = loginTop + kLoginSize.height() + (isShortScreen ? 22 : 32);
    auto* visitor = view()->add<PLVPopSpringButton>(centred(kVisitorSize.width(), visitorTop, kVisitorSize.height()));
    visitor->setName("exit.visitor");
    visitor->setTitle(localized("StringSettingVisitorLogin"));
    visitor->setFont(appFont(14));
    visitor->setTitleColor(hex("#b2b2b2"));
    visitor->onClick([this] { visitorLoginAction(); });
}

void PLVExitViewController::logOut(std::function<void()> completion) {
    // Both refusals come before m_isLoggingOut is set, so after either toast the user can tap
    // again. The completion does not run then.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNoticeToastWithName("StringUserLogoutFailByNoNet", PLVToastMark::Error, view());
    if (!PLVUserManager::sharedInstance().isAllowLogin())
        return PLVToastManager::showNoticeToastWithName("StringToastFastLogoutLogin", PLVToastMark::Error, view());
    // A second tap while the first logout runs would log out the visitor who comes next.
    if (std::exchange(m_isLoggingOut, true))
        return;

    // Set before the logout starts, so that it already holds while the user changes.
    PLVBookMarkSyncManager::sharedInstance().setShouldIgnoreAppGroundChanged(true);
    PLVUserManager::sharedInstance().logoutUserWithCompletion(this, std::move(completion));
}

void PLVExitViewController::loginAction() {
    logOut([this] {
        // Recorded in the completion, so a tap that logOut() refuses is not counted as a login.
        record(Stat::Click_UserExit_Login, kEventLogin);
        // However the login screen ends, the page has done its part. The screen's own notices usually come first.
        PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present,
                                                       port<Navigator>().mainViewController(), this,
                                                       [this](PLVLoginResult) { backToRootVC(); });
    });
}

void PLVExitViewController::visitorLoginAction() {
    logOut([this] {
        record(Stat::Click_UserExit_Visitor_Login, kEventVisitor);
        backToRootVC();
    });
}

void PLVExitViewController::backAction() {
    backToRootVC();
    record(Stat::Click_UserExit_Back, kEventBack);
}

void PLVExitViewController::backToRootVC() {
    // The exchange marks the return and tests for an earlier one in a single step, so the event
    // and the pop below happen once for this page.
    if (std::exchange(m_hasReturned, true))
        return;

    record(Stat::Click_UserExit_Login_Success, kEventReturned);
    onMain(this, [this] {
        // The stack is looked up when the callback runs, as the page may have left it by then;
        // without one there is nothing to pop.
        if (NavigationController* navigation = navigationController())
            navigation->popToRootViewController(true);
    });
}

} // namespace pelio
