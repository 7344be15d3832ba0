#pragma once

#include "Modules/WebPage/PLVBookBaseWebViewController.h"
#include "Modules/WebPage/PublicPageAddress.h"

namespace pelio {

// A page under a title bar whose content may open, buy or shelve books. It loads when it is first shown.
class PLVPublicBookBasedWebViewController : public PLVBookBaseWebViewController {
public:
    PLVPublicBookBasedWebViewController(const QString& title, const QString& url, const QString& innerTag = {},
                                        WebViewOptions options = {});

protected:
    void viewWillAppear(bool animated) override;

private:
    PublicPageAddress m_address;
};

} // namespace pelio
