#pragma once

#include "Modules/WebPage/PLVBookBaseWebViewController.h"

namespace pelio {

class PLVSearchViewControllerDelegate {
public:
    virtual ~PLVSearchViewControllerDelegate() = default;

    virtual void searchVCBeginSearch(const QString& keyword) = 0;
    virtual void searchVCTouchSpace() = 0;
    virtual void updateSearchBarText(const QString& text, bool firstResponder) = 0;
};

// What lies over the store page during a search. The search bar is the store tab's.
class PLVSearchViewController : public PLVBookBaseWebViewController {
public:
    PLVSearchViewController(const QRectF& viewFrame, PLVSearchViewControllerDelegate& delegate);

    bool isShowing();
    void showView(bool animated);
    void hideView(bool animated);
    void clearSearchView();

    void refreshSearchSugWords(const QString& /*text*/) {}
    void searchVCSearch(const QString& keyword);

protected:
    void viewDidLoad() override;

private:
    QRectF m_viewFrame;
    PLVSearchViewControllerDelegate& m_delegate;
};

} // namespace pelio
