/*
 * Opens the partner's recharge pages once network, login, server consent and token are in place,
 * then steers the recharge by the main-frame addresses passing through `webViewShouldStartLoad`.
 * `m_pay` remembers the chosen way between addresses, because a result page is recognised only
 * together with the way that led to it. Finishing, returning to the amounts page and refusing a
 * payment run on timers kept in members, and `popViewController` cancels them before it clears the
 * cookies and reports to the delegate. The pushed and reader forms share this path and differ in
 * layout, statistics, leaving and the reported result.
 */
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/Social/Social.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Payment/TolvexKit.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QInputMethod>

#include <array>

namespace pelio {
namespace {

using namespace Qt::StringLiterals;
using PayType = PLVMiguRechargeViewController::PayType;

constexpr double kReaderPanelMargin = 175;
constexpr double kReaderPanelMinimum = 400;
constexpr qint64 kMethodsSuccess = 200;

constexpr auto kSignInAgain = "StringMiguRechargeSigningInAgain";
constexpr auto kNoTelecomBill = "StringMiguRechargeNoTelecomBill";

// One row per way to pay. The click names are references, so the strings they refer to must
// outlive the static table.
struct PayTypeStat {
    PayType type;
    const QString& pushedClick;
    const QString& readerClick;
    int analyticsEvent;
};

const PayTypeStat* statOf(PayType type) {
    static const std::array<PayTypeStat, 5> kStats{{
        {PayType::MobileBill, Stat::Click_PersonalMigu_Recharge_Mobile, Stat::Click_MiguReader_Recharge_Mobile, 110003},
        {PayType::UnicomBill, Stat::Click_PersonalMigu_Recharge_Unicom, Stat::Click_MiguReader_Recharge_Unicom, 110004},
        {PayType::TelecomBill, Stat::Click_PersonalMigu_Recharge_Telecom, Stat::Click_MiguReader_Recharge_Telecom,
         110005},
        {PayType::Tolvex, Stat::Click_PersonalMigu_Recharge_Tolvex, Stat::Click_MiguReader_Recharge_Tolvex, 110001},
        {PayType::WeChat, Stat::Click_PersonalMigu_Recharge_WeChat, Stat::Click_MiguReader_Recharge_WeChat, 110002},
    }};
    // A way without a row, such as `None`, gives null, and `countPayType` then counts nothing.
    for (const PayTypeStat& stat : kStats)
        if (stat.type == type)
            return &stat;
    return nullptr;
}

PLVMiguDataManager& partner() {
    return PLVMiguDataManager::sharedInstace();
}

void failedToOpen() {
    PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
}

// The token of this user, fetched first when there is none yet.
void checkPartnerToken(std::function<void(bool)> completion) {
    // With a token at hand the completion runs at once, before this function returns; otherwise it
    // runs after the sign-in.
    if (!PLVMiguToken::current().isEmpty())
        return completion(true);
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", nullptr, true);
    partner().loginMiGu([completion](bool signedIn) {
        PLVToastManager::dismissToast();
        // A sign-in reported as good is not enough: without a token the amounts page's address
        // could not be built for this user.
        completion(signedIn && !PLVMiguToken::current().isEmpty());
    });
}

} // namespace

// --- Opening ---

void PLVMiguRechargeViewController::autoCheckTokenAndShowOnNavVC(
    NavigationController* navigation, WeakDelegate<MiguRechargeDelegate> delegate,
    std::function<void(PLVMiguRechargeViewController*)> opened) {
    // Wraps the optional callback so that the paths below can answer without testing whether the
    // caller passed one.
    const auto answer = [opened](PLVMiguRechargeViewController* page) {
        if (opened)
            opened(page);
    };
    if (!navigation)
        return answer(nullptr);
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return answer(nullptr);
    }

    // A login that is not completed, or that ends with another user, opens nothing.
    const QPointer<NavigationController> stack(navigation);
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::ReportCancel | LoginGateOption::ReportOtherUser, processOwner(),
        [=](LoginGateOutcome outcome) {
            // The stack is held weakly and tested again after each wait, because the user can
            // close it while a login or a request is running.
            if (outcome != LoginGateOutcome::SameUser || !stack)
                return answer(nullptr);
            PLVToastManager::showIndicatorToastWithName("StringToastLoading", nullptr, true);
            RechargePageSupport::fetchRechargeMethods([=](const std::optional<PLVRechargeMethodModel>& methods) {
                PLVToastManager::dismissToast();
                if (!stack)
                    return answer(nullptr);
                // The page opens only if the request succeeded and the server has partner payment
                // switched on. Other answers lead to a new login or to the error toast.
                if (methods && methods->status == kMethodsSuccess && methods->enableMiguPay) {
                    return checkPartnerToken([=](bool hasToken) {
                        if (!stack)
                            return answer(nullptr);
                        if (!hasToken) {
                            failedToOpen();
                            return answer(nullptr);
                        }
                        auto* page = new PLVMiguRechargeViewController;
                        page->setDelegate(delegate);
                        page->reloadWebview();
                        stack->pushViewController(page);
                        answer(page);
                    });
                }
                if (methods && methods->needLogin()) {
                    return PLVUserManager::sharedInstance().autoCheckLoginOpt(
                        LoginGateOption::IdentityFailed | LoginGateOption::ReportCancel, processOwner(),
                        [=](LoginGateOutcome again) {
                            if (again != LoginGateOutcome::SameUser)
                                return answer(nullptr);
                            // The whole check starts over after the new login, as the earlier
                            // answer belonged to the expired one. `answer` is handed on as the
                            // callback, so the caller still hears the result from the last round.
                            // If the stack has gone meanwhile, the null check at the top answers.
                            autoCheckTokenAndShowOnNavVC(stack, delegate, answer);
                        });
                }
                failedToOpen();
                answer(nullptr);
            });
        });
}

PLVMiguRechargeViewController::PLVMiguRechargeViewController() {
    setIsAddJS(false);
    webView()->setTag(kTolerantWebViewTag);
    // The partner's cookies last one load of the amounts page: a new sign-in, or the next recharge, starts afresh.
    webView()->setPrivateCookies(true);
    kUserCloseLoginView.observe(this, [this] { userCloseLoginView(); });
}

// The cookies went when the page closed. A page that is deleted later must not take those of the session that the
// reader has signed in to since, which the next order link needs.
PLVMiguRechargeViewController::~PLVMiguRechargeViewController() = default;

void PLVMiguRechargeViewController::viewDidLoad() {
    PLVWebViewController::viewDidLoad();
    showTitleView(localized("StringMiguRechargeTitle"), WebViewOption::ClosesItself);
}

void PLVMiguRechargeViewController::viewWillAppear(bool animated) {
    PLVWebViewController::viewWillAppear(animated);
    setIsAddJS(false);
    // Forgets the position saved during an earlier showing, so that the next keyboard movement
    // measures the panel afresh.
    m_oriY = -1;
    initRechargePublication();
    // This method runs at each showing, so the flag keeps the connection to a single one; a second
    // would handle each keyboard change twice.
    if (m_isReadMoudle && !std::exchange(m_keyboardObserved, true)) {
        const QInputMethod* keyboard = QGuiApplication::inputMethod();
        QObject::connect(keyboard, &QInputMethod::keyboardRectangleChanged, this, [this, keyboard] {
            // A hidden keyboard may still have a rectangle, so its height is passed as 0, which
            // brings the panel back down.
            keyboardHeightChanged(keyboard->isVisible() ? keyboard->keyboardRectangle().height() : 0);
        });
    }
    PLVUserStatisticManager& statistics = PLVUserStatisticManager::sharedInstance();
    statistics.beginLogPageView(Stat::PageView_PersonalMigu);
    statistics.clickCommon(Stat::Click_PersonalMigu_Recharge, Stat::PageView_PersonalMigu);
    // Allows one pay-type click to be counted for this showing.
    m_hasKQClick = false;
}

void PLVMiguRechargeViewController::viewWillDisappear(bool animated) {
    PLVWebViewController::viewWillDisappear(animated);
    PLVUserStatisticManager::sharedInstance().endLogPageView(Stat::PageView_PersonalMigu);
}

// Adds the notice bar once and moves the top of the web page to the bar's lower edge. If no bar is
// added, the web page keeps its frame and the next showing tries again.
void PLVMiguRechargeViewController::initRechargePublication() {
    if (m_noticeView)
        return;
    const double top = m_isReadMoudle ? kReaderTitleHeight : kNavigationBarHeight;
    m_noticeView = RechargePageSupport::addRechargeNoticeBar(view(), top);
    if (!m_noticeView)
        return;
    WebView* web = webView();
    web->setFrame(QRectF(web->x(), m_noticeView->bottom(), web->width(), view()->height() - m_noticeView->bottom()));
}

// Clears the chosen way first, so that addresses of the new load aren't judged as part of the
// previous payment.
void PLVMiguRechargeViewController::reloadWebview() {
    m_pay = PayType::None;
    loadWebViewWithUrlString(PLVMiguUtil::miguRechargeURL(PLVMiguToken::current()));
}

// Builds the address anew, so a retry starts at the amounts page with the present token and not at
// the address that failed.
QString PLVMiguRechargeViewController::addressForRetry() const {
    return PLVMiguUtil::miguRechargeURL(PLVMiguToken::current());
}

double PLVMiguRechargeViewController::getMinHeight() {
    // A screen 852 points high gives 852 - 175 = 677; one of 568 would give 393 and is raised to
    // 400.
    return std::max(screenHeight() - kReaderPanelMargin, kReaderPanelMinimum);
}

// In the reader's panel the page's own bar, where the panel shows it, is a plain 44-point bar from the top; the panel
// that hosts the page hides it under its own.
void PLVMiguRechargeViewController::matchReadModuleTitleHeight() {
    if (PLVBookCoverTitleView* title = commonTitleView()) {
        title->setFrame(QRectF(title->x(), 0, title->width(), kReaderTitleHeight));
        title->backButton()->setY(0);
        title->titleLabel()->setY(0);
        title->lineView()->setY(kReaderTitleHeight - kReaderTitleLineHeight);
    }
    WebView* web = webView();
    // With a notice bar the web page starts below it, otherwise below the 44-point title bar.
    const double top = m_noticeView ? m_noticeView->bottom() : kReaderTitleHeight;
    web->setFrame(QRectF(0, top, view()->width(), view()->height() - top));
}

void PLVMiguRechargeViewController::configViewWithTitle(const QString& title) {
    updateTitle(title);
}

// Moves the superview, if there is one, since the page fills the panel and has to rise with it.
// With the panel at 175, a keyboard of 100 puts it at 75, one of 300 at 0 and not at -125, and
// height 0 returns it to 175.
void PLVMiguRechargeViewController::keyboardHeightChanged(double height) {
    if (!m_isReadMoudle || m_pay != PayType::Tolvex)
        return;
    View* panel = view()->superview() ? view()->superview() : view();
    if (height > 0) {
        // Saved at the first rise only. Later heights are subtracted from this same value, so a
        // keyboard that grows from 100 to 120 doesn't shift the panel twice. A saved 0 needs no
        // way back, as the panel can't have moved up from there.
        if (m_oriY < 0)
            m_oriY = panel->y();
        panel->setY(std::max(m_oriY - height, 0.0));
    } else if (m_oriY > 0) {
        panel->setY(m_oriY);
    }
}

// --- The pages' addresses ---

bool PLVMiguRechargeViewController::webViewShouldStartLoad(const WebView::Navigation& navigation) {
    // Frames inside a page skip the checks below, so their addresses can't change the chosen way
    // or end the recharge. For the main frame the order of the checks matters: a run-out session
    // comes first, a result page is tested before an error page, and the click is counted last.
    if (!navigation.isMainFrame)
        return PLVWebViewController::webViewShouldStartLoad(navigation);
    const QUrl& url = navigation.url;
    const QString address = addressText(url);

    if (PLVMiguUtil::checkUserAuthTimeOut(url)) {
        signInAgain();
        return false;
    }
    if (m_pay == PayType::TelecomBill && address.contains("sms://"_L1)) {
        const QString model = Device::profile().model;
        // These devices are told that the phone bill can't be used, and the page leaves after 1.5
        // seconds, which gives time to read the toast.
        if (!model.contains("iPod"_L1) && !model.contains("Simulator"_L1)) {
            showMessageView(address);
        } else {
            PLVToastManager::showNoticeToastWithName(kNoTelecomBill, PLVToastMark::Error);
            m_refusal = after(kRefusalDelay, this, [this] { exit(); });
        }
        return false;
    }
    // Reaching the amounts page drops the earlier choice. This must precede `checkPayType`, which
    // may set a new one from the same address.
    if (PLVMiguUtil::isMiguRechargeHostWebPage(url, PLVMiguToken::current()))
        m_pay = PayType::None;

    // An address that names no way leaves `m_pay` as it is, so the later steps of a payment are
    // still judged by the way chosen before.
    const PayType type = PLVMiguUtil::checkPayType(url);
    if (type != PayType::None) {
        // Without WeChat the way isn't recorded, and the amounts page is loaded again so that the
        // user can choose another.
        if (type == PayType::WeChat && !checkWechatInstall()) {
            resetRechargeHome();
            return false;
        }
        m_pay = type;
    }

    // WeChat pays in its own program: the recharge is over once the page hands it over.
    if (m_pay == PayType::WeChat && address.contains("weixin://"_L1)) {
        // There is no return here: the address goes on through the remaining checks so that it can
        // be handed over. A result page below is stopped instead, since the page is about to
        // close.
        recharegeFinish();
    } else if (checkRechargeActionFinished(url)) {
        recharegeFinish();
        return false;
    }

    if (checkIsErrorJumpAction(url)) {
        resetRechargeHome();
        return false;
    }
    // Stops the address only if the program is missing. The page stays where it is, under the tip.
    if (m_pay == PayType::Tolvex && address.contains("tolvex://"_L1) && !TolvexKit::isInstalled()) {
        showTip("StringMoreTabMiguInstallTolvex");
        return false;
    }
    // Addresses refused above don't get here, so a stopped WeChat payment isn't counted. Further
    // pay addresses in the same showing aren't counted either.
    if (type != PayType::None && !m_hasKQClick) {
        m_hasKQClick = true;
        countPayType(type);
    }
    return PLVWebViewController::webViewShouldStartLoad(navigation);
}

// Tells a result page by the chosen way as well as the address. For Tolvex, "/r/a/tpr?orderId=7&"
// followed by the channel pair is a result; the same address during a `MobileBill` payment is not,
// because that way ends at "/r/p/pay_czjg". With no way chosen, nothing counts as a result.
bool PLVMiguRechargeViewController::checkRechargeActionFinished(const QUrl& url) const {
    if (m_pay == PayType::None || !PLVMiguUtil::isMiguHostWebPage(url))
        return false;
    const QString address = url.toString(QUrl::FullyEncoded);
    switch (m_pay) {
    case PayType::UnicomBill:
    case PayType::TelecomBill:
    case PayType::Tolvex:
        return address.contains("/r/a/tpr"_L1) && address.contains("orderId="_L1) &&
               address.contains(PLVMiguUtil::channelPair());
    case PayType::MobileBill:
        return address.contains("/r/p/pay_czjg"_L1) && address.contains(PLVMiguUtil::channelPair());
    default:
        // WeChat's pay page is the page that hands the payment over, not a result.
        return false;
    }
}

// Takes the partner's index, "/r/lv" and sign-in addresses as a sign that the payment went astray.
// The caller tests for a result page first and for a run-out session before that, so those
// addresses are already dealt with.
bool PLVMiguRechargeViewController::checkIsErrorJumpAction(const QUrl& url) const {
    const QString address = url.toString(QUrl::FullyEncoded);
    for (const QLatin1StringView marker : {"/r/p/index.jsp"_L1, "/r/lv"_L1, "/sso/auth"_L1})
        if (address.contains(marker))
            return true;
    // A bare partner page, without the query that the pay pages carry.
    return address.contains(PLVMiguUtil::miguRootUrl()) && !address.contains(u'&');
}

bool PLVMiguRechargeViewController::checkWechatInstall() {
    if (Social::isWeiXinInstalled())
        return true;
    showTip("StringMoreTabMiguInstallWeixin");
    return false;
}

void PLVMiguRechargeViewController::showTip(const QString& messageKey) {
    auto* alert =
        new AlertView(localized("StringMoreTabTips"), localized(messageKey), localized("StringCommonConfirmation"));
    alert->setName("migu.recharge.tip");
    showAlertView(alert);
}

// "sms://" + recipient + "?body=" + the encoded text. The recipient is the text between the two markers as it stands,
// a "+" before a country code included. A plain number below 2^32 that has been read as a URL on its way here is
// written as the IPv4 address of that number; it is turned back into the number.
void PLVMiguRechargeViewController::showMessageView(const QString& address) {
    static constexpr QLatin1StringView kScheme{"sms://"};
    static constexpr QLatin1StringView kBody{"?body="};
    const qsizetype from = address.indexOf(kScheme);
    // Without the scheme the recipient starts at the beginning, and without a body marker it runs
    // to the end and the text is empty.
    const qsizetype start = from < 0 ? 0 : from + kScheme.size();
    const qsizetype bodyAt = address.indexOf(kBody, start);
    QString recipient = address.mid(start, bodyAt < 0 ? -1 : bodyAt - start);
    if (const QHostAddress number(recipient); number.protocol() == QAbstractSocket::IPv4Protocol)
        recipient = QString::number(number.toIPv4Address());
    const QString body = bodyAt < 0 ? QString() : urlDecoded(address.mid(bodyAt + kBody.size()));

    if (!Device::profile().canSendText)
        return showTip("StringMoreTabMiguInstallChat");
    // The composer goes whatever the user did with it; the page stays.
    auto* composer = new AlertView(localized("StringMiguMessageTo").arg(recipient), body,
                                   localized("StringCommonCancel"), {localized("StringMiguMessageSend")});
    composer->setName("migu.recharge.message");
    showAlertView(composer);
}

// Logs the click under the form's own page name and sends the event number as text: Tolvex in the
// reader form gives `readerClick` under `PageView_MiguReader`, and "110001".
void PLVMiguRechargeViewController::countPayType(PayType type) {
    const PayTypeStat* stat = statOf(type);
    if (!stat)
        return;
    const QString& page = m_isReadMoudle ? Stat::PageView_MiguReader : Stat::PageView_PersonalMigu;
    PLVUserStatisticManager::sharedInstance().clickCommon(m_isReadMoudle ? stat->readerClick : stat->pushedClick, page);
    Analytics::event(QString::number(stat->analyticsEvent));
}

// --- Signing in again, going back, finishing ---

void PLVMiguRechargeViewController::signInAgain() {
    // A sign-in page right after a sign-in that went well means the sign-in did not help.
    if (std::exchange(m_justSignedIn, false))
        return exit();
    // Another run-out address that arrives during the sign-in is ignored, so two sign-ins don't
    // run side by side.
    if (m_signingIn)
        return;
    m_signingIn = true;
    clearWebView();
    PLVToastManager::showToast(localized(kSignInAgain), view(), Duration(0), PLVToastMark::Loading, true);
    // The old session's cookies go before the sign-in starts; clearing them afterwards would take
    // the new session's as well.
    partner().clearMiguDomainCookie();
    partner().loginMiGu([page = QPointer(this)](bool signedIn) {
        // The toast is dismissed before the page is tested, so it goes even if the page was
        // deleted during the sign-in.
        PLVToastManager::dismissToast();
        if (!page)
            return;
        page->m_signingIn = false;
        if (!signedIn)
            return page->exit();
        // Set before the reload, because the first address of that load may already be the sign-in
        // page again.
        page->m_justSignedIn = true;
        page->reloadWebview();
    });
}

void PLVMiguRechargeViewController::resetRechargeHome() {
    // The delay lets the running address check return before a new load begins. The timer is kept
    // so that leaving the page can cancel it.
    m_reset = after(kFinishDelay, this, [this] { reloadWebview(); });
}

void PLVMiguRechargeViewController::recharegeFinish() {
    // Set at once and not when the timer fires, so that a user who goes back within the 500 ms
    // still has the recharge reported as finished.
    m_rechargeFinished = true;
    m_finish = after(kFinishDelay, this, [this] {
        // `exit()` has to come before the reset, since it reads `m_pay` for the animation and for
        // the report.
        exit();
        m_pay = PayType::None;
    });
}

void PLVMiguRechargeViewController::webViewDidFinishLoad() {
    PLVWebViewController::webViewDidFinishLoad();
    // A page has loaded, so the next run-out session may be answered with a new sign-in instead of
    // leaving.
    m_justSignedIn = false;
}

void PLVMiguRechargeViewController::webViewDidFailLoad(const Error& error) {
    webView()->setTag(kTolerantWebViewTag);
    PLVWebViewController::webViewDidFailLoad(error);
}

// The common way out for the back button, the timers and a failed sign-in. The timers are
// cancelled first; otherwise a pending one could reload the page or report a second time after it
// has closed.
void PLVMiguRechargeViewController::popViewController() {
    m_finish.cancel();
    m_reset.cancel();
    m_refusal.cancel();
    clearWebView();
    // The reader form stays in its panel, and the delegate decides about that. The pushed form
    // leaves without animation when WeChat was the way.
    if (!m_isReadMoudle)
        removeFromNavigation(*this, m_pay != PayType::WeChat);
    partner().clearMiguDomainCookie();
    const bool finished = m_isReadMoudle || m_rechargeFinished;
    // The result is copied before the flag is cleared, so a page that is kept and used again
    // starts its next recharge unfinished.
    m_rechargeFinished = false;
    // The report comes last, when timers, cookies and flag are settled, so the delegate may act on
    // the page's final state. The way is passed as the number of its `PayType`.
    if (MiguRechargeDelegate* delegate = m_delegate.get())
        delegate->miguRechargeResult(finished, static_cast<int>(m_pay));
}

void PLVMiguRechargeViewController::userCloseLoginView() {
    // Takes the pushed page off its stack without going through `popViewController`, so no result
    // is reported. The reader form belongs to its panel and is left alone.
    if (!m_isReadMoudle)
        removeFromNavigation(*this, false);
}

void removeFromNavigation(ViewController& screen, bool animated) {
    NavigationController* navigation = screen.navigationController();
    if (!navigation)
        return;
    // The top screen is popped, which allows an animation. One that lies deeper is cut out of the
    // list and the screens above it stay: [A, page, B] becomes [A, B], and `animated` has no
    // effect there.
    if (navigation->topViewController() == &screen)
        return void(navigation->popViewController(animated));
    QList<ViewController*> stack = navigation->viewControllers();
    // The stack is set again only if the screen was in it, so a screen that isn't there leaves it
    // untouched.
    if (stack.removeAll(&screen) > 0)
        navigation->setViewControllers(stack);
}

} // namespace pelio
