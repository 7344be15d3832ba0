#pragma once

#include "Modules/BookStore/Search/PLVSearchViewController.h"

namespace pelio {

class Button;
class PLVSearchBarView;

// The bookstore tab: the store's home page under a search bar, and the search screen over it while that is in use.
class PLVBookStoreRootViewController : public PLVBookBaseWebViewController, private PLVSearchViewControllerDelegate {
public:
    PLVBookStoreRootViewController();

protected:
    QString addressForRetry() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool keyPressed(Qt::Key key) override;

private:
    void searchVCBeginSearch(const QString& keyword) override;
    void searchVCTouchSpace() override;
    void updateSearchBarText(const QString& text, bool firstResponder) override;

    void initTitleBar();
    void beginSearch();
    void showSearch();
    void searchButtonClicked();
    void cancleAction();
    void didChangeTab(bool isOurs);

    PLVSearchViewController* m_searchVC = nullptr;
    PLVSearchBarView* m_searchBar = nullptr;
    Button* m_cancleButton = nullptr;
    Timer m_searchStart;
    Timer m_keyboardDrop;
    bool m_searchMode = false;
};

} // namespace pelio
