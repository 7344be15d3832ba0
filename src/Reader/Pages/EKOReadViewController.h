#pragma once

#include "Reader/Turning/PageViewController.h"

namespace pelio {

class EKOThemeManager;

enum class EdgeTip { None = 0, FirstPage = 1, LastPage = 2 };
Q_DECLARE_FLAGS(EdgeTips, EdgeTip)

// Holds the page turner, over the background and the two tips that show when a page is pulled past an end of the book.
class EKOReadViewController : public ViewController {
public:
    // Takes the background view over.
    EKOReadViewController(const EKOThemeManager& theme, View* background);

    PageViewController* pageViewController() const { return m_pageViewController; }
    // Takes the turner over; null leaves the host empty. The earlier one lives until the current event is over.
    void setPageViewController(PageViewController* turner);
    void setPageDataSource(PageViewControllerDataSource* source);

    void setTipViewShowOption(EdgeTips tips);

private:
    QPointer<PageViewController> m_pageViewController;
    QPointer<PageViewControllerDataSource> m_pageDataSource;
    View* m_firstPageTip;
    View* m_lastPageTip;
};

} // namespace pelio
