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
    // A late turn must not reach a data source that is going away.
    ~EKOReadViewController() override;

    PageViewController* pageViewController() const { return m_pageViewController; }
    // Takes the turner over; null leaves the host empty. The earlier one lives until the current event is over.
    void setPageViewController(PageViewController* turner);
    void setPageDataSource(PageViewControllerDataSource* source);

    // Shows exactly the tips asked for; asking again for the tips already asked for does nothing.
    void setTipViewShowOption(EdgeTips tips);

private:
    QPointer<PageViewController> m_pageViewController;
    QPointer<PageViewControllerDataSource> m_pageDataSource;
    View* m_firstPageTip;
    View* m_lastPageTip;
    EdgeTips m_option;
};

} // namespace pelio
