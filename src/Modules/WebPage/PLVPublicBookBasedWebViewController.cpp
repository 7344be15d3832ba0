/*
 * Stores the address and its anchor, and marks the page expired so that the first appearance loads
 * it. A later appearance loads again only if the mark has been set anew.
 */
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"

namespace pelio {

PLVPublicBookBasedWebViewController::PLVPublicBookBasedWebViewController(const QString& title, const QString& url,
                                                                         const QString& innerTag,
                                                                         WebViewOptions options)
    : m_address{url, innerTag} {
    setPageInfoNotExpired(false);
    showTitleView(title, options);
}

void PLVPublicBookBasedWebViewController::viewWillAppear(bool animated) {
    PLVBookBaseWebViewController::viewWillAppear(animated);
    // An empty address is ruled out first and leaves the mark in place.
    if (!m_address.url.isEmpty() && takePageExpiry())
        loadWebViewWithUrlString(m_address.toLoad());
}

} // namespace pelio
