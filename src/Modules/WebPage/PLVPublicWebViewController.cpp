/*
 * Loads the stored address on an appearance that finds the page expired, as the constructor leaves
 * it.
 */
#include "Modules/WebPage/PLVPublicWebViewController.h"

namespace pelio {

PLVPublicWebViewController::PLVPublicWebViewController(const QString& title, const QString& url,
                                                       const QString& innerTag, WebViewOptions options)
    : m_address{url, innerTag} {
    setPageInfoNotExpired(false);
    showTitleView(title, options);
}

void PLVPublicWebViewController::viewWillAppear(bool animated) {
    PLVWebViewController::viewWillAppear(animated);
    // takePageExpiry clears the mark as it reads it, so coming back to the page does not load it
    // twice.
    if (!m_address.url.isEmpty() && takePageExpiry())
        loadWebViewWithUrlString(m_address.toLoad());
}

} // namespace pelio
