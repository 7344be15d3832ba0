#pragma once

#include "Platform/System/Clock.h"
#include "Reader/Pages/EKOReadPageViewController.h"

namespace pelio {

class Label;
class PLVLastPageWebViewController;

// The page after the end of an online book: a heading that says so, above the store's page about the book.
class NVKLastPageViewController : public EKOReadPageViewController {
public:
    NVKLastPageViewController(EKOThemeManager& theme, ChapterItemPtr chapter);

    PageType pageType() const override { return PageType::Last; }

protected:
    void refreshViewForThemeChange() override;
    void viewWillAppear(bool animated) override;

private:
    QString pageUri() const;
    void onWebViewLoadEnd();
    // Without the web page the heading stands alone in the middle.
    void setShowsWebPage(bool shows);
    void setThemeColors();

    Label* m_titleLabel;
    PLVLastPageWebViewController* m_webViewController;
    Timer m_reveal;
};

} // namespace pelio
