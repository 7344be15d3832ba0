/*
 * Takes one web view from request to finished page, with an indicator, a time-out, an error view,
 * a script bridge and a title bar around it. loadWebViewWithUrlString starts a load, and the web
 * view's signals then lead through the webViewDid methods, which keep the status. Failures and the
 * time-out meet in cancelWeb, while the back, close and bookshelf buttons stop the page through
 * clearWebView. The bridge and the loading code share m_hearsPage: while it is false, the page's
 * calls are answered with undefined.
 */
#include "Modules/WebPage/PLVWebViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/WebPage/Bridge/PLVJSExportManager.h"
#include "Modules/WebPage/Bridge/PageScripts.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Modules/WebPage/PLVWebLoadErrorView.h"
#include "Modules/WebPage/TrustedPages.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/AppLinks.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVBookProgressHUD.h"

namespace pelio {
namespace {

constexpr Duration kLoadTimeout = 30s;
constexpr Duration kIndicatorLinger = 100ms;

void clickBtnAnimate(View* button) {
    // A second press during the animation starts it afresh.
    button->removeAllAnimations();
    button->addAnimation("scaleAnim", PLVPopUitl::PopAnimationPressReleaseAnimation());
}

// Also an address of another kind that carries an app link anywhere in it, say in its query, is one.
bool isAppLink(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    return address.contains(QString(kAppLinkScheme) + QStringLiteral("://")) ||
           address.contains(QString(kSiblingLinkScheme) + QStringLiteral("://"));
}

} // namespace

PLVWebViewController::PLVWebViewController()
    : m_webView(new WebView({0, kNavigationBarHeight, screenWidth(), screenHeight() - kNavigationBarHeight})) {
    m_webView->setParent(this);
    m_webView->setName("web.page");
    m_webView->setBackgroundColor(Qt::white);
    // The error view is as large as the screen; the page shows what of it falls inside.
    m_webView->setClipsToBounds(true);
    // Retry and the error view must exist before the signals are connected, because the handlers
    // use m_webLoadErrorView without a null check.
    m_webLoadErrorView = m_webView->add<PLVWebLoadErrorView>([this] { refreshBtnClick(); });
    m_webLoadErrorView->coverPage(m_webView->size());
    m_webLoadErrorView->setHidden(true);
    connectWebView();

    kCheckNeedExitViews.observe(this, [this] { checkNeedExit(); });
    kUserDidLogin.observe(this, [this] { userLogin(); });
    // This only sets the mark. Loading again is left to a subclass, which asks takePageExpiry when
    // it next appears.
    kWebPageInfoExpired.observe(this, [this] { m_pageInfoNotExpired = false; });
    kUserPreferDidChanged.observe(this, [this] { m_webView->reload(); });
}

void PLVWebViewController::connectWebView() {
    m_webView->shouldStartLoad = [this](const WebView::Navigation& navigation) {
        return webViewShouldStartLoad(navigation);
    };
    connect(m_webView, &WebView::loadStarted, this, [this] {
        // A new load ends the silence that clearWebView imposed. This is set before the virtual
        // handler runs, so overrides already find the page heard.
        m_hearsPage = true;
        webViewDidStartLoad();
    });
    connect(m_webView, &WebView::loadFinished, this, [this] { webViewDidFinishLoad(); });
    connect(m_webView, &WebView::loadFailed, this, [this](const Error& error) { webViewDidFailLoad(error); });
    connect(m_webView, &WebView::scrolled, this, [this](QPointF offset) { scrollViewDidScroll(offset); });
}

void PLVWebViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->insertSubview(m_webView, 0);
    // A title bar made before the view was loaded is added here; showTitleView adds a later one
    // itself. It goes above the web view, which sits at index 0.
    if (m_commonTitleView)
        view()->addSubview(m_commonTitleView);
}

void PLVWebViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    m_viewAppear = true;
    // Leaving may have gone through clearWebView, so a page that is shown again must be heard
    // again even without a new load.
    m_hearsPage = true;
}

void PLVWebViewController::viewWillDisappear(bool animated) {
    PLVUIViewController::viewWillDisappear(animated);
    m_viewAppear = false;
}

StatusBarStyle PLVWebViewController::preferredStatusBarStyle() const {
    // Light text is used only over a header picture; without a bar or a picture the style is dark.
    return m_commonTitleView && !m_commonTitleView->bgImage().isNull() ? StatusBarStyle::Light : StatusBarStyle::Dark;
}

// --- Loading ---

void PLVWebViewController::loadWebViewWithUrlString(const QString& url) {
    // Kept even when empty, since the retry button asks for it. An empty address returns before
    // the web view is touched, so earlier content stays there under the error view.
    m_urlString = url;
    if (url.isEmpty()) {
        m_status = WebLoadStatus::NoAddress;
        showLoadErrorView();
        return;
    }
    m_status = WebLoadStatus::New;
    // The bridge is set before the load so that it is in place for the new page. With m_isAddJS
    // off, nullopt is passed and the page gets none.
    m_webView->setScriptBridge(m_isAddJS ? std::optional(scriptBridge()) : std::nullopt);
    m_webView->load(url);
}

ScriptBridge PLVWebViewController::scriptBridge() {
    const auto answer = [this](const QString& method, const QString& argument) {
        // The flag is read at each call, not when the bridge is made, so clearWebView also
        // silences a page that already holds the bridge.
        return m_hearsPage ? PLVJSExportManager::sharedInstance().call(*this, method, argument)
                           : QJsonValue(QJsonValue::Undefined);
    };
    return {PLVJSExportManager::kScriptName, PLVJSExportManager::methodNames(), isTrustedPage, answer};
}

// An app link is a command, never a page, and the address is not loaded. It goes to the router only when the app loads
// it or when the main frame of one of our own pages goes to it; a frame inside a page, or a page from elsewhere,
// cannot make the app do anything.
bool PLVWebViewController::webViewShouldStartLoad(const WebView::Navigation& navigation) {
    if (!isAppLink(navigation.url))
        return true;
    // An empty fromPage means that the app itself started the load. A link from a page elsewhere
    // still returns false below, so it is neither loaded nor obeyed.
    if (navigation.isMainFrame && (!navigation.fromPage || isTrustedPage(*navigation.fromPage)))
        port<AppLinkRouter>().handleCommandUrl(navigation.url.toString(QUrl::FullyEncoded),
                                               PLVCommandSource::InsideApp);
    return false;
}

void PLVWebViewController::webViewDidStartLoad() {
    // Without this a page that loads after all, by another way than the retry button, would stay covered.
    hideLoadErrorView();
    startLoading();
    m_status = WebLoadStatus::Loading;
}

void PLVWebViewController::webViewDidFinishLoad() {
    m_status = WebLoadStatus::Loaded;
    // From here on the time-out must not fire, or it would cover a finished page with the error
    // view.
    m_timeoutTimer.cancel();
    // Turns off text selection and the long-press menu. The style belongs to the document, so it
    // is set again after each load.
    m_webView->evaluate("document.documentElement.style.webkitUserSelect='none';"
                        "document.documentElement.style.webkitTouchCallout='none';");
    // The indicator goes 100 ms after the end of the load. If another load starts within that
    // time, startLoading cancels this timer and the indicator stays up.
    m_indicatorEnd = after(kIndicatorLinger, this, [this] { hideLoadingView(); });
}

void PLVWebViewController::webViewDidFailLoad(const Error& error) {
    m_status = WebLoadStatus::Failed;
    // Both codes mean that the address was not shown as a page, rather than that the network
    // failed. With the tolerant tag the load is just cleared; otherwise the error view appears.
    // The status is Failed either way.
    const bool wasDeclined = error.code == WebView::kUnsupportedScheme || error.code == WebView::kFrameLoadInterrupted;
    if (wasDeclined && m_webView->tag() == kTolerantWebViewTag)
        clearWebView();
    else
        cancelWeb();
}

void PLVWebViewController::startLoading() {
    // Without this, the timer of a load that has just finished would hide the indicator of the new
    // one.
    m_indicatorEnd.cancel();
    showLoadingView();
    // The time-out runs even when m_isShowloading is off and no indicator is seen. It counts 30
    // seconds from this call, so recoverLoading grants the full time again.
    m_timeoutTimer = after(kLoadTimeout, this, [this] { cancelWeb(); });
}

void PLVWebViewController::recoverLoading() {
    if (m_webView->isLoading())
        startLoading();
}

void PLVWebViewController::cancelWeb() {
    showLoadErrorView();
    clearWebView();
}

void PLVWebViewController::clearWebView() {
    // Silences the page before it is stopped, so that its scripts get no more answers from the
    // app.
    m_hearsPage = false;
    hideLoadingView();
    m_webView->stopLoading();
    m_timeoutTimer.cancel();
}

void PLVWebViewController::refreshBtnClick() {
    hideLoadErrorView();
    // A page that was never given an address tries again whatever its web view holds; with nothing there, the error
    // view comes back rather than a blank page.
    const QString address = addressForRetry();
    // Null and empty differ here. A null address with a page in the web view reloads that page,
    // while an empty one that is not null ends in NoAddress and the error view.
    if (address.isNull() && !m_webView->url().isEmpty())
        m_webView->reload();
    else
        loadWebViewWithUrlString(address);
}

void PLVWebViewController::showLoadingView() {
    if (!m_isShowloading)
        return;
    // Made on first use and kept, so later loads show the same indicator.
    if (!m_hud) {
        m_hud = new PLVBookProgressHUD(PLVToastMark::Loading, this);
        m_hud->setText(localized("StringToastLoading"));
    }
    m_hud->showInView(m_webView);
}

void PLVWebViewController::hideLoadingView() {
    if (m_hud)
        m_hud->dismiss();
}

void PLVWebViewController::showLoadErrorView() {
    // The page may have been given another size since.
    m_webLoadErrorView->coverPage(m_webView->size());
    m_webLoadErrorView->setHidden(false);
}

void PLVWebViewController::hideLoadErrorView() {
    m_webLoadErrorView->setHidden(true);
}

// --- Title bar and leaving ---

void PLVWebViewController::showTitleView(const QString& title, WebViewOptions options) {
    // The early return also keeps the first call's options, which decide how back and closing
    // behave.
    if (m_commonTitleView)
        return;

    m_options = options;
    m_commonTitleView = new PLVBookCoverTitleView;
    m_commonTitleView->setParent(this);
    if (isViewLoaded())
        view()->addSubview(m_commonTitleView);
    updateTitle(title);

    Button* back = m_commonTitleView->backButton();
    back->onClick([this, back] {
        clickBtnAnimate(back);
        backAction();
    });

    Button* close = m_commonTitleView->closeButton();
    close->setHidden(true);
    close->onClick([this, close] {
        clickBtnAnimate(close);
        realDoBackAction();
    });

    Button* action = m_commonTitleView->bookShelfBtn();
    // The bookshelf button wins when both flags are set. With neither, the right-hand button is
    // hidden.
    if (options.testFlag(WebViewOption::BookShelfButton)) {
        action->onClick([this] { clickBookShelfBtn(); });
    } else if (options.testFlag(WebViewOption::ShareButton)) {
        m_commonTitleView->changeBookShelfButtonImg("bookstore_titlebar_icon_share");
        action->onClick([this, action] { clickShareBtn(action); });
    } else {
        action->setHidden(true);
    }
}

void PLVWebViewController::updateTitle(const QString& title) {
    if (m_commonTitleView)
        m_commonTitleView->titleLabel()->setText(title);
}

bool PLVWebViewController::keyPressed(Qt::Key key) {
    // backAction uses the title bar without a check, so Escape counts as back only on a page that
    // has one.
    if (key != Qt::Key_Escape || !m_commonTitleView)
        return PLVUIViewController::keyPressed(key);
    backAction();
    return true;
}

void PLVWebViewController::backAction() {
    // Decided once, before goBack changes the history. With History set and two pages visited, the
    // first back returns to the first page and shows the close button; the second finds nothing to
    // go back to and leaves.
    const bool staysInPage = m_options.testFlag(WebViewOption::History) && m_webView->canGoBack();
    m_commonTitleView->closeButton()->setHidden(!staysInPage);
    if (staysInPage)
        m_webView->goBack();
    else
        realDoBackAction();
}

void PLVWebViewController::realDoBackAction() {
    clearWebView();
    // A modal page hands its block to dismiss and returns, so the block is not run again below.
    if (m_options.testFlag(WebViewOption::Modal)) {
        dismiss(true, m_finishDimissBlock);
        popViewController();
        return;
    }
    if (!m_options.testFlag(WebViewOption::ClosesItself))
        back();
    popViewController();
    // A pushed page tells its opener too, once.
    if (auto left = std::exchange(m_finishDimissBlock, {}))
        left();
}

void PLVWebViewController::clickBookShelfBtn() {
    clickBtnAnimate(m_commonTitleView->bookShelfBtn());
    clearWebView();
    // Pops without animation, so that only the move to the bookshelf is animated. A page outside a
    // navigation controller skips this step.
    if (NavigationController* navigation = navigationController())
        navigation->popToRootViewController(false);
    port<Navigator>().GotoBookShelfAnimated(true);
}

void PLVWebViewController::clickShareBtn(View* button) {
    // Only the press is animated here; a subclass overrides this to share something.
    clickBtnAnimate(button);
}

void PLVWebViewController::checkNeedExit() {
    // Pushed pages ignore the notification.
    if (m_options.testFlag(WebViewOption::Modal))
        dismiss(false, m_finishDimissBlock);
}

// --- The page's requests ---

void PLVWebViewController::stateCallback(const QString& script) {
    onMain(this, [this, script] {
        // Checked when the script is about to run, since the web view may have moved to another
        // origin after the call.
        if (isTrustedPage(m_webView->url()))
            m_webView->evaluate(script);
    });
}

void PLVWebViewController::webViewLoadingSuccess(bool succeeded) {
    hideLoadingView();
    // A report of failure leaves the error view as it is.
    if (succeeded)
        hideLoadErrorView();
}

void PLVWebViewController::setNavigationTitle(const QString& escapedTitle) {
    updateTitle(urlDecoded(escapedTitle));
}

void PLVWebViewController::showLogin(const QString& callBackName) {
    // Kept until kUserDidLogin arrives, when userLogin calls the page's function of this name.
    m_userLoginSuccessCallBackName = callBackName;
    PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present,
                                                   port<Navigator>().mainViewController());
}

void PLVWebViewController::userLogin() {
    // The name comes from the page and becomes part of a script, so only a valid function name is
    // used. With the name "done", the script is done(...) with the app's info as its argument. An
    // empty name means that no page asked.
    if (isPageFunctionName(m_userLoginSuccessCallBackName))
        stateCallback(m_userLoginSuccessCallBackName + u'(' + scriptString(PLVJSExportManager::getAppInfo()) + u')');
}

void PLVWebViewController::openAppBookStore() {
    port<Navigator>().GotoBookStore(true);
}

} // namespace pelio
