#include "Modules/BookStore/Search/PLVSearchViewController.h"

#include "App/Shared/Navigator.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"

namespace pelio {

PLVSearchViewController::PLVSearchViewController(const QRectF& viewFrame, PLVSearchViewControllerDelegate& delegate)
    : m_viewFrame(viewFrame), m_delegate(delegate) {}

void PLVSearchViewController::viewDidLoad() {
    PLVBookBaseWebViewController::viewDidLoad();
    view()->setFrame(m_viewFrame);
    view()->setBackgroundColor(colorWithHex(0xf9f9fb));
    view()->setAlpha(0);
    webView()->setFrame(view()->bounds());
    webView()->setHidden(true);
}

bool PLVSearchViewController::isShowing() {
    return view()->alpha() > 0.99;
}

void PLVSearchViewController::showView(bool animated) {
    animate({.duration = animated ? 280ms : 0ms, .curve = Curve::Linear}, [&] { view()->setAlpha(1); });
    port<Navigator>().hideTabbar();
}

void PLVSearchViewController::hideView(bool animated) {
    animate({.duration = animated ? 100ms : 0ms, .curve = Curve::Linear}, [&] { view()->setAlpha(0); });
    port<Navigator>().resumeTabbar();
}

void PLVSearchViewController::clearSearchView() {
    webView()->setHidden(true);
    clearWebView();
    webView()->clear();
    hideLoadErrorView();
}

void PLVSearchViewController::searchVCSearch(const QString& keyword) {
    m_delegate.searchVCBeginSearch(keyword);
    m_delegate.updateSearchBarText(keyword.trimmed(), false);
    loadWebViewWithUrlString(PLVUrlManager::sharedInstance().bookStoreSearchURL() + urlEncoded(keyword.trimmed()));
    webView()->setHidden(false);
}

} // namespace pelio
