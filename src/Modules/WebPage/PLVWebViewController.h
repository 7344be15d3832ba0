#pragma once

#include "Modules/WebPage/Bridge/PLVJSExportManagerDelegate.h"
#include "Modules/WebPage/WebPageNotifications.h"
#include "Platform/Web/WebView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVBookCoverTitleView;
class PLVBookProgressHUD;
class PLVWebLoadErrorView;

enum class WebLoadStatus { New = 0, Loading = 1, Loaded = 2, Failed = 3, NoAddress = 4 };

enum class WebViewOption {
    BookShelfButton = 0x1,
    // Back first goes back in the page's own history, and brings up a close button.
    History = 0x2,
    // Back leaves the closing to `popViewController`.
    ClosesItself = 0x4,
    Modal = 0x8,
    // Unless there is a bookshelf button.
    ShareButton = 0x10,
};
Q_DECLARE_FLAGS(WebViewOptions, WebViewOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WebViewOptions)

// The base of every screen that shows a server's page: loading indicator, time-out, error view, app links and the
// script bridge. A page's bridge calls always reach the controller that shows it, and only from a trusted origin.
class PLVWebViewController : public PLVUIViewController, public PLVJSExportManagerDelegate {
public:
    // On a web view with this tag, an address that it declines to show is no error.
    static constexpr int kTolerantWebViewTag = 77889900;

    PLVWebViewController();

    // Exists from the start, below the top bar's 64 points. It is named "web.page".
    WebView* webView() const { return m_webView; }

    // Set these before the first load; both are on at first.
    void setIsAddJS(bool add) { m_isAddJS = add; }
    void setIsShowloading(bool show) { m_isShowloading = show; }

    void loadWebViewWithUrlString(const QString& url);
    QString urlString() const { return m_urlString; }
    WebLoadStatus status() const { return m_status; } // a time-out leaves it as it is
    // Gives up the load and shows the error view.
    void cancelWeb();
    // Stops the load, and hears nothing from the page until the next load or appearance.
    void clearWebView();
    // Brings indicator and time-out back if the page is still loading.
    void recoverLoading();
    void showLoadingView();
    void hideLoadingView();
    virtual void showLoadErrorView();
    void hideLoadErrorView();

    // Only the first call counts.
    void showTitleView(const QString& title, WebViewOptions options = {});
    void updateTitle(const QString& title);
    PLVBookCoverTitleView* commonTitleView() const { return m_commonTitleView; }
    // Runs when a modal page has been dismissed.
    void setFinishDimissBlock(std::function<void()> block) { m_finishDimissBlock = std::move(block); }

    // The one way to call into the page: runs the script on a later turn, if the page's origin is trusted then.
    virtual void stateCallback(const QString& script);

    void webViewLoadingSuccess(bool succeeded) override;
    void setNavigationTitle(const QString& escapedTitle) override;
    void showLogin(const QString& callBackName) override;
    void openAppBookStore() override;

    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    bool viewAppear() const { return m_viewAppear; }
    // False asks the subclass to load its page again when it is next shown.
    bool pageInfoNotExpired() const { return m_pageInfoNotExpired; }
    void setPageInfoNotExpired(bool notExpired) { m_pageInfoNotExpired = notExpired; }
    // Whether the page had expired; it counts as fresh from now on.
    bool takePageExpiry() { return !std::exchange(m_pageInfoNotExpired, true); }

    // Overrides call the base first.
    virtual bool webViewShouldStartLoad(const WebView::Navigation& navigation);
    virtual void webViewDidStartLoad();
    virtual void webViewDidFinishLoad();
    virtual void webViewDidFailLoad(const Error& error);
    virtual void scrollViewDidScroll(QPointF /*offset*/) {}
    virtual void clickShareBtn(View* button);

    // What the retry button loads: by default, the address that failed.
    virtual QString addressForRetry() const { return m_urlString; }

    void realDoBackAction();
    // Runs at the end of every real back.
    virtual void popViewController() {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool keyPressed(Qt::Key key) override;

private:
    void connectWebView();
    ScriptBridge scriptBridge();
    void startLoading();
    void refreshBtnClick();
    void backAction();
    void clickBookShelfBtn();
    void userLogin();
    void checkNeedExit();

    WebView* m_webView;
    PLVWebLoadErrorView* m_webLoadErrorView;
    PLVBookCoverTitleView* m_commonTitleView = nullptr;
    PLVBookProgressHUD* m_hud = nullptr;

    QString m_urlString;
    WebLoadStatus m_status = WebLoadStatus::New;
    WebViewOptions m_options;
    Timer m_timeoutTimer;
    Timer m_indicatorEnd;
    QString m_userLoginSuccessCallBackName;
    std::function<void()> m_finishDimissBlock;
    bool m_isAddJS = true;
    bool m_isShowloading = true;
    bool m_pageInfoNotExpired = true;
    bool m_viewAppear = false;
    bool m_hearsPage = false;
};

} // namespace pelio
