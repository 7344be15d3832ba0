#pragma once

#include "Modules/WebPage/PLVWebViewController.h"
#include "Modules/WebPage/PublicPageAddress.h"

namespace pelio {

// A plain page under a title bar: rules, help, feedback. It loads when it is first shown.
class PLVPublicWebViewController : public PLVWebViewController {
public:
    PLVPublicWebViewController(const QString& title, const QString& url, const QString& innerTag = {},
                               WebViewOptions options = {});

    void setAddShareUrlMode(AddShareUrlMode mode) { m_address.mode = mode; }

protected:
    void viewWillAppear(bool animated) override;

private:
    PublicPageAddress m_address;
};

} // namespace pelio
